/*
 * Maps each StringId to a translatable pair: a context and a source text in Chinese, or in English
 * for help and the tools' messages. The context is KestrinManager for the console and kestrinctl
 * or kestrin-exporter for the tools. Translators look texts up by context and source together, so
 * editing a source text or moving it to another context leaves its English translation unused
 * until the translation file follows, and the source shows instead. Placeholders are printf-style
 * conversions, except %v and %m, and a translation must keep the same ones in the same order.
 */
#include "resources/manager/string_table.h"

namespace manager {

// Each case returns directly, so no case falls into the next. The switch has no default label, so
// a StringId added without a case draws a -Wswitch warning where that warning is enabled.
platform::Text LoadString(StringId id) {
    switch (id) {
        case StringId::kAboutMenu:
            // (&A) makes A the access key; the & is not drawn, and a translation can carry its
            // own.
            return NETKEY_TEXT("KestrinManager", "关于 KestrinManager(&A)...");
        case StringId::kAppTitle:
            return NETKEY_TEXT("KestrinManager", "KestrinManager");
        case StringId::kMainTitle:
            return NETKEY_TEXT("KestrinManager", "网络锁服务管理");
        case StringId::kVendorIdLabel:
            // Already Latin text, yet still looked up, so the English file may word it
            // differently.
            return NETKEY_TEXT("KestrinManager", "VendorID:");
        case StringId::kConnect:
            return NETKEY_TEXT("KestrinManager", "连接网络锁");
        case StringId::kConnectOther:
            return NETKEY_TEXT("KestrinManager", "连接其他设备");
        case StringId::kAutoRefresh:
            return NETKEY_TEXT("KestrinManager", "自动刷新");
        case StringId::kSecondsPerRefresh:
            return NETKEY_TEXT("KestrinManager", "秒/刷新");
        case StringId::kRefresh:
            return NETKEY_TEXT("KestrinManager", "刷新");
        case StringId::kCancel:
            return NETKEY_TEXT("KestrinManager", "取消");
        case StringId::kAboutTitle:
            return NETKEY_TEXT("KestrinManager", "关于 KestrinManager");
        case StringId::kAboutVersion:
            return NETKEY_TEXT("KestrinManager", "KestrinManager 1.0 版");
        case StringId::kOk:
            // Same source as Qt's own Chinese OK, but its context keeps it apart from Qt's
            // translations.
            return NETKEY_TEXT("KestrinManager", "确定");
        case StringId::kLoginGroup:
            return NETKEY_TEXT("KestrinManager", "密码登录");
        case StringId::kUserNameLabel:
            return NETKEY_TEXT("KestrinManager", "用户名:");
        case StringId::kPasswordLabel:
            return NETKEY_TEXT("KestrinManager", "密码:");
        case StringId::kDisconnect:
            return NETKEY_TEXT("KestrinManager", "断开");
        case StringId::kRemember:
            return NETKEY_TEXT("KestrinManager", "记住密码");
        case StringId::kForceDisconnect:
            return NETKEY_TEXT("KestrinManager", "强制断开");
        case StringId::kExport:
            return NETKEY_TEXT("KestrinManager", "导出...");
        case StringId::kExportTitle:
            // Export the client connections.
            return NETKEY_TEXT("KestrinManager", "导出客户连接");
        case StringId::kCsvFiles:
            // Qt's file dialogs filter by the pattern in parentheses, so a translation keeps
            // (*.csv) as it stands.
            return NETKEY_TEXT("KestrinManager", "CSV 文件 (*.csv)");
        case StringId::kJsonFiles:
            return NETKEY_TEXT("KestrinManager", "JSON 文件 (*.json)");
        case StringId::kFindLabel:
            // Find an adapter address or a process id.
            return NETKEY_TEXT("KestrinManager", "查找网卡地址或进程ID:");
        case StringId::kWalkProgress:
            // Modules asked about so far, of all; Qt's progress bar puts in
            // %v and %m.
            return NETKEY_TEXT("KestrinManager", "刷新中：模块 %v/%m");
        case StringId::kEnterVendorId:
            return NETKEY_TEXT("KestrinManager", "请输入正确的VendorID");
        case StringId::kFindFailed:
            return NETKEY_TEXT("KestrinManager", "查找锁失败");
        case StringId::kOpenFailed:
            return NETKEY_TEXT("KestrinManager", "打开锁失败");
        case StringId::kIntervalTooShort:
            // The limit is written into the text here, while kIntervalTooLong below takes its
            // limit through %d.
            return NETKEY_TEXT("KestrinManager", "刷新时间间隔必须大于60秒");
        case StringId::kDeleted:
            return NETKEY_TEXT("KestrinManager", "删除成功");
        case StringId::kBadLogin:
            return NETKEY_TEXT("KestrinManager", "用户名或密码不正确");
        case StringId::kEnterLogin:
            return NETKEY_TEXT("KestrinManager", "请正确输入用户名和密码");
        case StringId::kLoginTooLong:
            // The 50 is part of the text, not a placeholder.
            return NETKEY_TEXT("KestrinManager", "用户名，密码的最大长度不能超过50");
        case StringId::kIntervalTooLong:
            // The refresh interval may be at most N seconds.
            return NETKEY_TEXT("KestrinManager", "刷新时间间隔不能超过%d秒");
        case StringId::kExportFailed:
            // FILE could not be written: why.
            return NETKEY_TEXT("KestrinManager", "无法写入 %s：%s");
        case StringId::kNothingToExport:
            // No walk of the key has ended yet: there are no connections to export.
            return NETKEY_TEXT("KestrinManager", "锁信息尚未完整读取过，没有可导出的连接");
        case StringId::kNotFound:
            return NETKEY_TEXT("KestrinManager", "未找到");
        case StringId::kFindWhat:
            // Type an adapter address (such as 00-1a-2b-3c-4d-5e) or a process id.
            return NETKEY_TEXT("KestrinManager", "请输入网卡地址（如 00-1a-2b-3c-4d-5e）或进程ID");
        case StringId::kNoAnswerTcpThenUdp:
            // No key service answered at HOST port N (TCP, then UDP).
            return NETKEY_TEXT("KestrinManager", "没有网络锁服务应答：%s 端口 %u（TCP，然后 UDP）");
        case StringId::kNoAnswerUdp:
            return NETKEY_TEXT("KestrinManager", "没有网络锁服务应答：%s 端口 %u（UDP）");
        case StringId::kNoTransport:
            // clicfg.ini sets neither bUsedTCP nor bUsedUDP: no request was sent.
            return NETKEY_TEXT("KestrinManager",
                               "clicfg.ini 中 bUsedTCP 和 bUsedUDP 均为 0，未发出请求");
        case StringId::kServiceStatus:
            // The key service answered status 0x...
            return NETKEY_TEXT("KestrinManager", "网络锁服务返回状态 0x%08X");
        case StringId::kVendorNotServed:
            // ...: it does not serve this VendorID.
            return NETKEY_TEXT("KestrinManager",
                               "网络锁服务返回状态 0x%08X：该服务不提供此 VendorID");
        case StringId::kNameNotResolved:
            // The host name HOST has no IPv4 address: nothing was sent.
            return NETKEY_TEXT("KestrinManager", "无法解析主机名 %s，未发出请求");
        case StringId::kIpv6Address:
            // HOST is an IPv6 address; the key service is reached over IPv4 only.
            return NETKEY_TEXT("KestrinManager", "%s 是 IPv6 地址，网络锁服务只能通过 IPv4 访问");
        case StringId::kLookupTimedOut:
            // Looking HOST up took more than N seconds: nothing was sent.
            return NETKEY_TEXT("KestrinManager", "解析主机名 %s 超过 %d 秒，未发出请求");
        case StringId::kBrokenReplyTcp:
            // The key service at HOST port N answered with a reply that is
            // broken or incomplete (TCP).
            return NETKEY_TEXT("KestrinManager", "网络锁服务的应答不完整或无效：%s 端口 %u（TCP）");
        // The TCP and UDP variants share everything but the transport in parentheses.
        case StringId::kBrokenReplyUdp:
            return NETKEY_TEXT("KestrinManager", "网络锁服务的应答不完整或无效：%s 端口 %u（UDP）");
        case StringId::kFindCancelled:
            return NETKEY_TEXT("KestrinManager", "查找已取消");
        case StringId::kWalkFailed:
            // Reading the key's modules and connections failed.
            return NETKEY_TEXT("KestrinManager", "读取锁信息失败");
        case StringId::kWalkNoAnswer:
            // The key service did not answer.
            return NETKEY_TEXT("KestrinManager", "网络锁服务没有应答");
        case StringId::kWalkRefused:
            // The key service refused the key's handle (status 0x...); it
            // may have restarted.
            return NETKEY_TEXT("KestrinManager",
                               "网络锁服务拒绝了锁句柄（0x%08X），可能已重新启动");
        case StringId::kShownTreeFrom:
            // The tree is what was read at TIME.
            return NETKEY_TEXT("KestrinManager", "树中是 %s 的结果");
        case StringId::kKeyReopened:
            // The key was opened again.
            return NETKEY_TEXT("KestrinManager", "已重新打开锁");
        case StringId::kReopenFailed:
            // Opening the key again failed: why.
            return NETKEY_TEXT("KestrinManager", "重新打开锁失败：%s");
        case StringId::kTargetChanged:
            // The key was opened again meanwhile: choose the connection to
            // force off once more.
            return NETKEY_TEXT("KestrinManager", "锁已重新打开，请重新选择要断开的连接");
        case StringId::kRootNode:
            // kestrinctl's help says its tree prints these node texts exactly as the console shows
            // them.
            return NETKEY_TEXT("KestrinManager", "加密锁");
        case StringId::kSharedNode:
            return NETKEY_TEXT("KestrinManager", "共享打开");
        case StringId::kPrivateNode:
            return NETKEY_TEXT("KestrinManager", "私有打开");
        case StringId::kCurrentConnectionsNode:
            // %i is printf's signed decimal, the same as %d: 3 connections give 当前连接数:3.
            return NETKEY_TEXT("KestrinManager", "当前连接数:%i");
        case StringId::kMaxConnectionsNode:
            return NETKEY_TEXT("KestrinManager", "最大连接数:%i");
        case StringId::kConnectionNode:
            return NETKEY_TEXT("KestrinManager", "客户连接情况");
        case StringId::kConnectionMarker:
            return NETKEY_TEXT("KestrinManager", "客户");
        case StringId::kLastConnectTimeNode:
            return NETKEY_TEXT("KestrinManager", "最近连接时间:%s");
        case StringId::kProcessCountNode:
            return NETKEY_TEXT("KestrinManager", "共享连接数:%i");
        case StringId::kUseStateNode:
            return NETKEY_TEXT("KestrinManager", "使用状态:%i");
        case StringId::kProcessesNode:
            return NETKEY_TEXT("KestrinManager", "正在使用的进程ID");
        case StringId::kConsoleHelp:
            // A raw string, so its line breaks and quotes stay as written; its source is English,
            // which shows whenever no translation replaces it.
            return NETKEY_TEXT("KestrinManager", R"(Usage: kestrin-manager [--help]

KestrinManager, the administrator's console for a network key service: type a
VendorID and connect to see the key's modules and client connections in a
tree, refresh it by hand or at an interval, find, export and copy client
connections, and force one off after a login. Besides Qt's own options it
takes no arguments.

It reads clicfg.ini (or clicfg6.ini) from the first of these folders that
holds one: its own folder (unless it is installed among the system's programs,
such as /usr/bin), $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
/etc/kestrinmanager/. kestrinctl does the same from the command line.

  --help   this text
)");
        case StringId::kCtlHelp:
            // The module range 0 to 63 and the 100-byte login limit stated here match
            // kCtlBadModule and kCtlLoginTooLong below, so a change to one side needs the other.
            return NETKEY_TEXT("kestrinctl", R"(Usage:
  kestrinctl [--config FILE] tree VENDORID [--json]
  kestrinctl [--config FILE] sessions VENDORID [--csv | --json]
  kestrinctl [--config FILE] disconnect VENDORID --module N --mac XX-XX-XX-XX-XX-XX
             [--pid N] --user NAME
  kestrinctl --help

Finds the key service that serves VENDORID and opens the key (mode 1), as the
KestrinManager console does when its connect button is pressed.

  tree        walks the key once and prints the console's tree: one node per
              line, two spaces of indent per level, texts exactly as the
              console shows them (UTF-8). --json prints the same tree as JSON
              objects {"text": ..., "children": [...]}.
                kestrinctl tree 00000000 --json
  sessions    walks the key once and prints one row per client connection, in
              the tree's order: module, open (shared or private), current,
              max, address, last_connection, shared, use_state, process_ids.
              An aligned table, or with --csv CSV (RFC 4180) under a header
              line, or with --json an array of objects.
                kestrinctl sessions 00000000 --csv > sessions.csv
  disconnect  forces a client connection (no --pid, or --pid 0) or one process
              of it off the key; --pid takes the id as the tree shows it,
              negative ones included. The administrator's password is asked
              for on the terminal with echo off, or read as one line from
              standard input when that is not a terminal; never from the
              command line. User name and password are at most 100 bytes in
              code page 936.
                kestrinctl disconnect 00000000 --module 0 \
                    --mac 00-1a-2b-3c-4d-5e --pid 4120 --user admin

  --config FILE  the client configuration to use instead of clicfg.ini
                 (or clicfg6.ini) from the first folder that holds one of
                 them: kestrinctl's own (unless it is installed among the
                 system's programs, such as /usr/bin),
                 $XDG_CONFIG_HOME/kestrinmanager/ (~/.config/kestrinmanager/),
                 /etc/kestrinmanager/.
                   kestrinctl --config ./clicfg.ini tree 00000000

Exit status: 0 done; 1 finding the key failed ("%s", followed by the
reason: the host name did not resolve, no key service answered at the host,
port and transports tried, its reply was broken, or the service's status in
hexadecimal); 2 opening the key failed ("%s"); 3 usage error or a
configuration file that cannot be read (missing, not a regular file, larger
than 1 MiB); 4 wrong user name or password ("%s"); 5 the key service answered
another status (printed in hexadecimal); 6 reading the key failed part way
("%s", followed by the reason: no answer, or the service refused the key's
handle), and nothing is printed on standard output.
)");
        case StringId::kCtlTryHelp:
            // In Chinese only Qt's own file is installed, so these English sources show as
            // written; the English file can still reword them.
            return NETKEY_TEXT("kestrinctl", "Try 'kestrinctl --help'.");
        case StringId::kCtlNeedsValue:
            // %s names the option that lacked its value.
            return NETKEY_TEXT("kestrinctl", "%s needs a value");
        case StringId::kCtlBadModule:
            return NETKEY_TEXT("kestrinctl", "--module takes a number from 0 to 63");
        case StringId::kCtlBadMac:
            return NETKEY_TEXT("kestrinctl", "--mac takes an address such as 00-1a-2b-3c-4d-5e");
        case StringId::kCtlBadPid:
            // Adjacent literals join at compile time into one source text. The range runs from the
            // smallest signed to the largest unsigned 32-bit value, so the negative ids that the
            // help allows are accepted too.
            return NETKEY_TEXT("kestrinctl",
                               "--pid takes a process id as the tree shows it, from -2147483648 "
                               "to 4294967295");
        case StringId::kCtlUnknownOption:
            // %s is the option as typed.
            return NETKEY_TEXT("kestrinctl", "unknown option %s");
        case StringId::kCtlExpectedCommand:
            return NETKEY_TEXT("kestrinctl", "expected a command and a VendorID");
        case StringId::kCtlTreeOptions:
            return NETKEY_TEXT("kestrinctl", "tree takes only --json");
        case StringId::kCtlEmptyVendorId:
            return NETKEY_TEXT("kestrinctl", "the VendorID must not be empty");
        case StringId::kCtlSessionsOptions:
            return NETKEY_TEXT("kestrinctl", "sessions takes only one of --csv and --json");
        case StringId::kCtlDisconnectJson:
            return NETKEY_TEXT("kestrinctl", "disconnect does not take --json or --csv");
        case StringId::kCtlDisconnectOptions:
            return NETKEY_TEXT("kestrinctl", "disconnect needs --module, --mac and --user");
        case StringId::kCtlUnknownCommand:
            // %s is the command as typed.
            return NETKEY_TEXT("kestrinctl", "unknown command %s");
        case StringId::kCtlEmptyLogin:
            return NETKEY_TEXT("kestrinctl", "user name and password must not be empty");
        case StringId::kCtlLoginTooLong:
            return NETKEY_TEXT("kestrinctl",
                               "user name and password may be at most 100 bytes in code page 936");
        case StringId::kCtlUnreadableConfig:
            // %s takes the file name first, then the reason.
            return NETKEY_TEXT("kestrinctl", "cannot read the configuration file %s: %s");
        case StringId::kCtlOtherStatus:
            // The same eight-digit hex form as the console's kServiceStatus, without its wording.
            return NETKEY_TEXT("kestrinctl", "status 0x%08X");
        case StringId::kExporterHelp:
            // Its only %d, in the default listen address, takes the port number.
            return NETKEY_TEXT("kestrin-exporter", R"(Usage:
  kestrin-exporter [--config FILE] --vendor-id VENDORID [--vendor-id VENDORID ...]
                   [--interval SECONDS] [--web.listen-address [HOST]:PORT]
  kestrin-exporter --help

Walks each key every SECONDS as KestrinManager's refresh does (find, open,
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
                        that holds one of them: kestrin-exporter's own
                        (unless it is installed among the system's
                        programs, such as /usr/bin),
                        $XDG_CONFIG_HOME/kestrinmanager/
                        (~/.config/kestrinmanager/), /etc/kestrinmanager/.

Every option also takes its value after '=' (--interval=30).

Logs to standard error; stops on SIGTERM or SIGINT.
Exit status: 0 stopped by a signal; 1 the system could not start a thread;
2 usage error (a VendorID of the wrong form included); 3 a configuration
file that cannot be read, or an address it cannot listen on.
)");
        case StringId::kExporterTryHelp:
            return NETKEY_TEXT("kestrin-exporter", "Try 'kestrin-exporter --help'.");
        case StringId::kExporterUnexpectedArgument:
            return NETKEY_TEXT("kestrin-exporter", "unexpected argument %s");
        case StringId::kExporterBadVendorId:
            // The two literals join into one source text, so translators see the message whole.
            return NETKEY_TEXT("kestrin-exporter",
                               "--vendor-id %s: a VendorID is 1 to 8 bytes in code page 936, "
                               "without control characters");
        case StringId::kExporterRepeatedVendorId:
            // %s is the VendorID that was repeated.
            return NETKEY_TEXT("kestrin-exporter", "--vendor-id %s is given twice");
        case StringId::kExporterNoVendorId:
            return NETKEY_TEXT("kestrin-exporter", "at least one --vendor-id is needed");
        case StringId::kExporterBadInterval:
            return NETKEY_TEXT("kestrin-exporter",
                               "--interval takes whole seconds from %lld to %lld");
        case StringId::kExporterBadListenAddress:
            return NETKEY_TEXT("kestrin-exporter",
                               "--web.listen-address %s: expected HOST:PORT or :PORT, with an "
                               "IPv4 address or a host name");
        case StringId::kExporterCannotListen:
            // %s takes the address as given, then %s the reason.
            return NETKEY_TEXT("kestrin-exporter", "cannot listen on %s: %s");
        case StringId::kExporterAddressUnusable:
            // Has no placeholder, so it can stand as kExporterCannotListen's reason.
            return NETKEY_TEXT("kestrin-exporter", "the address is in use or not this machine's");
    }
    // Reached only by a value outside the listed enumerators, such as one cast from a stray
    // integer; it gives a text whose context and source are both empty.
    return NETKEY_TEXT("", "");
}

}  // namespace manager
