<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>KestrinManager</name>
    <message>
        <source>关于 KestrinManager(&amp;A)...</source>
        <translation>&amp;About KestrinManager...</translation>
    </message>
    <message>
        <source>KestrinManager</source>
        <translation>KestrinManager</translation>
    </message>
    <message>
        <source>网络锁服务管理</source>
        <translation>Key Service Management</translation>
    </message>
    <message>
        <source>VendorID:</source>
        <translation>VendorID:</translation>
    </message>
    <message>
        <source>连接网络锁</source>
        <translation>Connect to Key</translation>
    </message>
    <message>
        <source>连接其他设备</source>
        <translation>Connect Another Key</translation>
    </message>
    <message>
        <source>自动刷新</source>
        <translation>Every</translation>
    </message>
    <message>
        <source>秒/刷新</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关于 KestrinManager</source>
        <translation>About KestrinManager</translation>
    </message>
    <message>
        <source>KestrinManager 1.0 版</source>
        <translation>KestrinManager version 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>密码登录</source>
        <translation>Password Login</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Pass:</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation>Remember</translation>
    </message>
    <message>
        <source>强制断开</source>
        <translation>Force Disconnect</translation>
    </message>
    <message>
        <source>请输入正确的VendorID</source>
        <translation>Enter a valid VendorID.</translation>
    </message>
    <message>
        <source>查找锁失败</source>
        <translation>Key not found</translation>
    </message>
    <message>
        <source>打开锁失败</source>
        <translation>Could not open the key</translation>
    </message>
    <message>
        <source>刷新时间间隔必须大于60秒</source>
        <translation>The refresh interval must be more than 60 seconds.</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <source>用户名或密码不正确</source>
        <translation>Wrong user name or password.</translation>
    </message>
    <message>
        <source>请正确输入用户名和密码</source>
        <translation>Enter both the user name and the password.</translation>
    </message>
    <message>
        <source>用户名，密码的最大长度不能超过50</source>
        <translation>User name and password may be at most 50 characters long.</translation>
    </message>
    <message>
        <source>没有网络锁服务应答：%s 端口 %u（TCP，然后 UDP）</source>
        <translation>No key service answered at %s port %u (TCP, then UDP)</translation>
    </message>
    <message>
        <source>没有网络锁服务应答：%s 端口 %u（UDP）</source>
        <translation>No key service answered at %s port %u (UDP)</translation>
    </message>
    <message>
        <source>clicfg.ini 中 bUsedTCP 和 bUsedUDP 均为 0，未发出请求</source>
        <translation>bUsedTCP and bUsedUDP are both 0 in clicfg.ini: no request was sent</translation>
    </message>
    <message>
        <source>网络锁服务返回状态 0x%08X</source>
        <translation>The key service answered status 0x%08X</translation>
    </message>
    <message>
        <source>网络锁服务返回状态 0x%08X：该服务不提供此 VendorID</source>
        <translation>The key service answered status 0x%08X: it does not serve this VendorID</translation>
    </message>
    <message>
        <source>加密锁</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>共享打开</source>
        <translation>Open mode: shared</translation>
    </message>
    <message>
        <source>私有打开</source>
        <translation>Open mode: private</translation>
    </message>
    <message>
        <source>当前连接数:%i</source>
        <translation>Current connections: %i</translation>
    </message>
    <message>
        <source>最大连接数:%i</source>
        <translation>Maximum connections: %i</translation>
    </message>
    <message>
        <source>客户连接情况</source>
        <translation>Client connection</translation>
    </message>
    <message>
        <source>客户</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>共享连接数:%i</source>
        <translation>Processes: %i</translation>
    </message>
    <message>
        <source>使用状态:%i</source>
        <translation>In use: %i</translation>
    </message>
    <message>
        <source>正在使用的进程ID</source>
        <translation>Process IDs in use</translation>
    </message>
    <message>
        <source>导出...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>导出客户连接</source>
        <translation>Export Client Connections</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>查找网卡地址或进程ID:</source>
        <translation>Find address or PID:</translation>
    </message>
    <message>
        <source>刷新中：模块 %v/%m</source>
        <translation>Module %v/%m</translation>
    </message>
    <message>
        <source>刷新时间间隔不能超过%d秒</source>
        <translation>The refresh interval must be at most %d seconds.</translation>
    </message>
    <message>
        <source>无法写入 %s：%s</source>
        <translation>Cannot write %s: %s</translation>
    </message>
    <message>
        <source>锁信息尚未完整读取过，没有可导出的连接</source>
        <translation>The key has not been read completely yet: there are no connections to export.</translation>
    </message>
    <message>
        <source>未找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>请输入网卡地址（如 00-1a-2b-3c-4d-5e）或进程ID</source>
        <translation>Adapter address (e.g. 00-1a-2b-3c-4d-5e) or process ID</translation>
    </message>
    <message>
        <source>最近连接时间:%s</source>
        <translation>Last connected: %s</translation>
    </message>
    <message>
        <source>Usage: kestrin-manager [--help]

KestrinManager, the administrator&apos;s console for a network key service: type a
VendorID and connect to see the key&apos;s modules and client connections in a
tree, refresh it by hand or at an interval, find, export and copy client
connections, and force one off after a login. Besides Qt&apos;s own options it
takes no arguments.

It reads clicfg.ini (or clicfg6.ini) from the first of these folders that
holds one: its own folder (unless it is installed among the system&apos;s programs,
such as /usr/bin), $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
/etc/kestrinmanager/. kestrinctl does the same from the command line.

  --help   this text
</source>
        <translation>Usage: kestrin-manager [--help]

KestrinManager, the administrator&apos;s console for a network key service: type a
VendorID and connect to see the key&apos;s modules and client connections in a
tree, refresh it by hand or at an interval, find, export and copy client
connections, and force one off after a login. Besides Qt&apos;s own options it
takes no arguments.

It reads clicfg.ini (or clicfg6.ini) from the first of these folders that
holds one: its own folder (unless it is installed among the system&apos;s programs,
such as /usr/bin), $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
/etc/kestrinmanager/. kestrinctl does the same from the command line.

  --help   this text
</translation>
    </message>
    <message>
        <source>无法解析主机名 %s，未发出请求</source>
        <translation>The host name %s could not be resolved: nothing was sent</translation>
    </message>
    <message>
        <source>%s 是 IPv6 地址，网络锁服务只能通过 IPv4 访问</source>
        <translation>%s is an IPv6 address; the key service is reached over IPv4 only</translation>
    </message>
    <message>
        <source>解析主机名 %s 超过 %d 秒，未发出请求</source>
        <translation>Looking up the host name %s took more than %d seconds: nothing was sent</translation>
    </message>
    <message>
        <source>网络锁服务的应答不完整或无效：%s 端口 %u（TCP）</source>
        <translation>The key service sent a broken or incomplete reply: %s port %u (TCP)</translation>
    </message>
    <message>
        <source>网络锁服务的应答不完整或无效：%s 端口 %u（UDP）</source>
        <translation>The key service sent a broken or incomplete reply: %s port %u (UDP)</translation>
    </message>
    <message>
        <source>查找已取消</source>
        <translation>The search was cancelled</translation>
    </message>
    <message>
        <source>读取锁信息失败</source>
        <translation>Reading the key failed</translation>
    </message>
    <message>
        <source>网络锁服务没有应答</source>
        <translation>The key service did not answer</translation>
    </message>
    <message>
        <source>网络锁服务拒绝了锁句柄（0x%08X），可能已重新启动</source>
        <translation>The key service refused the handle (0x%08X); it may have restarted</translation>
    </message>
    <message>
        <source>树中是 %s 的结果</source>
        <translation>As read at %s</translation>
    </message>
    <message>
        <source>已重新打开锁</source>
        <translation>The key was opened again</translation>
    </message>
    <message>
        <source>重新打开锁失败：%s</source>
        <translation>Opening the key again failed: %s</translation>
    </message>
    <message>
        <source>锁已重新打开，请重新选择要断开的连接</source>
        <translation>The key was opened again meanwhile: choose the connection to force off once more</translation>
    </message>
</context>
<context>
    <name>kestrin-exporter</name>
    <message>
        <source>Try &apos;kestrin-exporter --help&apos;.</source>
        <translation>Try &apos;kestrin-exporter --help&apos;.</translation>
    </message>
    <message>
        <source>unexpected argument %s</source>
        <translation>unexpected argument %s</translation>
    </message>
    <message>
        <source>--vendor-id %s: a VendorID is 1 to 8 bytes in code page 936, without control characters</source>
        <translation>--vendor-id %s: a VendorID is 1 to 8 bytes in code page 936, without control characters</translation>
    </message>
    <message>
        <source>--vendor-id %s is given twice</source>
        <translation>--vendor-id %s is given twice</translation>
    </message>
    <message>
        <source>at least one --vendor-id is needed</source>
        <translation>at least one --vendor-id is needed</translation>
    </message>
    <message>
        <source>--interval takes whole seconds from %lld to %lld</source>
        <translation>--interval takes whole seconds from %lld to %lld</translation>
    </message>
    <message>
        <source>--web.listen-address %s: expected HOST:PORT or :PORT, with an IPv4 address or a host name</source>
        <translation>--web.listen-address %s: expected HOST:PORT or :PORT, with an IPv4 address or a host name</translation>
    </message>
    <message>
        <source>cannot listen on %s: %s</source>
        <translation>cannot listen on %s: %s</translation>
    </message>
    <message>
        <source>the address is in use or not this machine&apos;s</source>
        <translation>the address is in use or not this machine&apos;s</translation>
    </message>
    <message>
        <source>Usage:
  kestrin-exporter [--config FILE] --vendor-id VENDORID [--vendor-id VENDORID ...]
                   [--interval SECONDS] [--web.listen-address [HOST]:PORT]
  kestrin-exporter --help

Walks each key every SECONDS as KestrinManager&apos;s refresh does (find, open,
then every module, connection and process) and serves what the last complete
walk found at http://HOST:PORT/metrics in the Prometheus text format. A
scrape never waits for a walk; a walk that fails leaves the last good values
in place, with kestrin_up at 0.

  --vendor-id VENDORID  a key to walk: 1 to 8 bytes in code page 936, no
                        control characters; repeat the option for more keys.
  --interval SECONDS    from the start of one round of walks to the next,
                        10 to 86400 (default 60).
  --web.listen-address [HOST]:PORT
                        where to serve: an IPv4 address, or a host name
                        looked up as IPv4 (default localhost:%d); :PORT
                        serves on every IPv4 address of the machine.
  --config FILE         the client configuration to use instead of
                        clicfg.ini (or clicfg6.ini) from the first folder
                        that holds one of them: kestrin-exporter&apos;s own
                        (unless it is installed among the system&apos;s
                        programs, such as /usr/bin),
                        $XDG_CONFIG_HOME/kestrinmanager/
                        (~/.config/kestrinmanager/), /etc/kestrinmanager/.

Every option also takes its value after &apos;=&apos; (--interval=30).

Logs to standard error; stops on SIGTERM or SIGINT.
Exit status: 0 stopped by a signal; 1 the system could not start a thread;
2 usage error (a VendorID of the wrong form included); 3 a configuration
file that cannot be read, or an address it cannot listen on.
</source>
        <translation>Usage:
  kestrin-exporter [--config FILE] --vendor-id VENDORID [--vendor-id VENDORID ...]
                   [--interval SECONDS] [--web.listen-address [HOST]:PORT]
  kestrin-exporter --help

Walks each key every SECONDS as KestrinManager&apos;s refresh does (find, open,
then every module, connection and process) and serves what the last complete
walk found at http://HOST:PORT/metrics in the Prometheus text format. A
scrape never waits for a walk; a walk that fails leaves the last good values
in place, with kestrin_up at 0.

  --vendor-id VENDORID  a key to walk: 1 to 8 bytes in code page 936, no
                        control characters; repeat the option for more keys.
  --interval SECONDS    from the start of one round of walks to the next,
                        10 to 86400 (default 60).
  --web.listen-address [HOST]:PORT
                        where to serve: an IPv4 address, or a host name
                        looked up as IPv4 (default localhost:%d); :PORT
                        serves on every IPv4 address of the machine.
  --config FILE         the client configuration to use instead of
                        clicfg.ini (or clicfg6.ini) from the first folder
                        that holds one of them: kestrin-exporter&apos;s own
                        (unless it is installed among the system&apos;s
                        programs, such as /usr/bin),
                        $XDG_CONFIG_HOME/kestrinmanager/
                        (~/.config/kestrinmanager/), /etc/kestrinmanager/.

Every option also takes its value after &apos;=&apos; (--interval=30).

Logs to standard error; stops on SIGTERM or SIGINT.
Exit status: 0 stopped by a signal; 1 the system could not start a thread;
2 usage error (a VendorID of the wrong form included); 3 a configuration
file that cannot be read, or an address it cannot listen on.
</translation>
    </message>
</context>
<context>
    <name>kestrinctl</name>
    <message>
        <source>Try &apos;kestrinctl --help&apos;.</source>
        <translation>Try &apos;kestrinctl --help&apos;.</translation>
    </message>
    <message>
        <source>%s needs a value</source>
        <translation>%s needs a value</translation>
    </message>
    <message>
        <source>--module takes a number from 0 to 63</source>
        <translation>--module takes a number from 0 to 63</translation>
    </message>
    <message>
        <source>--mac takes an address such as 00-1a-2b-3c-4d-5e</source>
        <translation>--mac takes an address such as 00-1a-2b-3c-4d-5e</translation>
    </message>
    <message>
        <source>unknown option %s</source>
        <translation>unknown option %s</translation>
    </message>
    <message>
        <source>expected a command and a VendorID</source>
        <translation>expected a command and a VendorID</translation>
    </message>
    <message>
        <source>tree takes only --json</source>
        <translation>tree takes only --json</translation>
    </message>
    <message>
        <source>disconnect needs --module, --mac and --user</source>
        <translation>disconnect needs --module, --mac and --user</translation>
    </message>
    <message>
        <source>unknown command %s</source>
        <translation>unknown command %s</translation>
    </message>
    <message>
        <source>user name and password may be at most 100 bytes in code page 936</source>
        <translation>user name and password may be at most 100 bytes in code page 936</translation>
    </message>
    <message>
        <source>cannot read the configuration file %s: %s</source>
        <translation>cannot read the configuration file %s: %s</translation>
    </message>
    <message>
        <source>status 0x%08X</source>
        <translation>status 0x%08X</translation>
    </message>
    <message>
        <source>--pid takes a process id as the tree shows it, from -2147483648 to 4294967295</source>
        <translation>--pid takes a process id as the tree shows it, from -2147483648 to 4294967295</translation>
    </message>
    <message>
        <source>the VendorID must not be empty</source>
        <translation>the VendorID must not be empty</translation>
    </message>
    <message>
        <source>sessions takes only one of --csv and --json</source>
        <translation>sessions takes only one of --csv and --json</translation>
    </message>
    <message>
        <source>disconnect does not take --json or --csv</source>
        <translation>disconnect does not take --json or --csv</translation>
    </message>
    <message>
        <source>user name and password must not be empty</source>
        <translation>user name and password must not be empty</translation>
    </message>
    <message>
        <source>Usage:
  kestrinctl [--config FILE] tree VENDORID [--json]
  kestrinctl [--config FILE] sessions VENDORID [--csv | --json]
  kestrinctl [--config FILE] disconnect VENDORID --module N --mac XX-XX-XX-XX-XX-XX
             [--pid N] --user NAME
  kestrinctl --help

Finds the key service that serves VENDORID and opens the key (mode 1), as the
KestrinManager console does when its connect button is pressed.

  tree        walks the key once and prints the console&apos;s tree: one node per
              line, two spaces of indent per level, texts exactly as the
              console shows them (UTF-8). --json prints the same tree as JSON
              objects {&quot;text&quot;: ..., &quot;children&quot;: [...]}.
                kestrinctl tree 00000000 --json
  sessions    walks the key once and prints one row per client connection, in
              the tree&apos;s order: module, open (shared or private), current,
              max, address, last_connection, shared, use_state, process_ids.
              An aligned table, or with --csv CSV (RFC 4180) under a header
              line, or with --json an array of objects.
                kestrinctl sessions 00000000 --csv &gt; sessions.csv
  disconnect  forces a client connection (no --pid, or --pid 0) or one process
              of it off the key; --pid takes the id as the tree shows it,
              negative ones included. The administrator&apos;s password is asked
              for on the terminal with echo off, or read as one line from
              standard input when that is not a terminal; never from the
              command line. User name and password are at most 100 bytes in
              code page 936.
                kestrinctl disconnect 00000000 --module 0                     --mac 00-1a-2b-3c-4d-5e --pid 4120 --user admin

  --config FILE  the client configuration to use instead of clicfg.ini
                 (or clicfg6.ini) from the first folder that holds one of
                 them: kestrinctl&apos;s own (unless it is installed among the
                 system&apos;s programs, such as /usr/bin),
                 $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
                 /etc/kestrinmanager/.
                   kestrinctl --config ./clicfg.ini tree 00000000

Exit status: 0 done; 1 finding the key failed (&quot;%s&quot;, followed by the
reason: the host name did not resolve, no key service answered at the host,
port and transports tried, its reply was broken, or the service&apos;s status in
hexadecimal); 2 opening the key failed (&quot;%s&quot;); 3 usage error or a
configuration file that cannot be read (missing, not a regular file, larger
than 1 MiB); 4 wrong user name or password (&quot;%s&quot;); 5 the key service answered
another status (printed in hexadecimal); 6 reading the key failed part way
(&quot;%s&quot;, followed by the reason: no answer, or the service refused the key&apos;s
handle), and nothing is printed on standard output.
</source>
        <translation>Usage:
  kestrinctl [--config FILE] tree VENDORID [--json]
  kestrinctl [--config FILE] sessions VENDORID [--csv | --json]
  kestrinctl [--config FILE] disconnect VENDORID --module N --mac XX-XX-XX-XX-XX-XX
             [--pid N] --user NAME
  kestrinctl --help

Finds the key service that serves VENDORID and opens the key (mode 1), as the
KestrinManager console does when its connect button is pressed.

  tree        walks the key once and prints the console&apos;s tree: one node per
              line, two spaces of indent per level, texts exactly as the
              console shows them (UTF-8). --json prints the same tree as JSON
              objects {&quot;text&quot;: ..., &quot;children&quot;: [...]}.
                kestrinctl tree 00000000 --json
  sessions    walks the key once and prints one row per client connection, in
              the tree&apos;s order: module, open (shared or private), current,
              max, address, last_connection, shared, use_state, process_ids.
              An aligned table, or with --csv CSV (RFC 4180) under a header
              line, or with --json an array of objects.
                kestrinctl sessions 00000000 --csv &gt; sessions.csv
  disconnect  forces a client connection (no --pid, or --pid 0) or one process
              of it off the key; --pid takes the id as the tree shows it,
              negative ones included. The administrator&apos;s password is asked
              for on the terminal with echo off, or read as one line from
              standard input when that is not a terminal; never from the
              command line. User name and password are at most 100 bytes in
              code page 936.
                kestrinctl disconnect 00000000 --module 0                     --mac 00-1a-2b-3c-4d-5e --pid 4120 --user admin

  --config FILE  the client configuration to use instead of clicfg.ini
                 (or clicfg6.ini) from the first folder that holds one of
                 them: kestrinctl&apos;s own (unless it is installed among the
                 system&apos;s programs, such as /usr/bin),
                 $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
                 /etc/kestrinmanager/.
                   kestrinctl --config ./clicfg.ini tree 00000000

Exit status: 0 done; 1 finding the key failed (&quot;%s&quot;, followed by the
reason: the host name did not resolve, no key service answered at the host,
port and transports tried, its reply was broken, or the service&apos;s status in
hexadecimal); 2 opening the key failed (&quot;%s&quot;); 3 usage error or a
configuration file that cannot be read (missing, not a regular file, larger
than 1 MiB); 4 wrong user name or password (&quot;%s&quot;); 5 the key service answered
another status (printed in hexadecimal); 6 reading the key failed part way
(&quot;%s&quot;, followed by the reason: no answer, or the service refused the key&apos;s
handle), and nothing is printed on standard output.
</translation>
    </message>
</context>
</TS>
