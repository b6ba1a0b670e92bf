<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>controls::CLinkLabel</name>
    <message>
        <source>The operating system is out
of memory or resources.</source>
        <translation>The operating system is out
of memory or resources.</translation>
    </message>
    <message>
        <source>The specified file was not found.</source>
        <translation>The specified file was not found.</translation>
    </message>
    <message>
        <source>The specified path was not found.</source>
        <translation>The specified path was not found.</translation>
    </message>
    <message>
        <source>The operating system denied
access to the specified file.</source>
        <translation>The operating system denied
access to the specified file.</translation>
    </message>
    <message>
        <source>There was not enough memory to complete the operation.</source>
        <translation>There was not enough memory to complete the operation.</translation>
    </message>
    <message>
        <source>The .EXE file is invalid
(non-Win32 .EXE or error in .EXE image).</source>
        <translation>The .EXE file is invalid
(non-Win32 .EXE or error in .EXE image).</translation>
    </message>
    <message>
        <source>A sharing violation occurred. </source>
        <translation>A sharing violation occurred. </translation>
    </message>
    <message>
        <source>The filename association is
incomplete or invalid.</source>
        <translation>The filename association is
incomplete or invalid.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because the request timed out.</source>
        <translation>The DDE transaction could not
be completed because the request timed out.</translation>
    </message>
    <message>
        <source>The DDE transaction failed.</source>
        <translation>The DDE transaction failed.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because other DDE transactions
were being processed.</source>
        <translation>The DDE transaction could not
be completed because other DDE transactions
were being processed.</translation>
    </message>
    <message>
        <source>There is no application associated
with the given filename extension.</source>
        <translation>There is no application associated
with the given filename extension.</translation>
    </message>
    <message>
        <source>The specified dynamic-link library was not found.</source>
        <translation>The specified dynamic-link library was not found.</translation>
    </message>
    <message>
        <source>Unknown Error (%1) occurred.</source>
        <translation>Unknown Error (%1) occurred.</translation>
    </message>
    <message>
        <source>Unable to open hyperlink:

</source>
        <translation>Unable to open hyperlink:

</translation>
    </message>
</context>
<context>
    <name>testconsole</name>
    <message>
        <source>关于 TamrexIV网络版测试工具(&amp;A)...</source>
        <translation>&amp;About TamrexIV Network Test Tool...</translation>
    </message>
    <message>
        <source>无法找到TamrexIV硬件设备</source>
        <translation>Cannot find a TamrexIV device</translation>
    </message>
    <message>
        <source>无法连接设备，返回错误值为0x%08X</source>
        <translation>Cannot connect to the device: error 0x%08X</translation>
    </message>
    <message>
        <source>TamrexIV网络版测试工具</source>
        <translation>TamrexIV Network Test Tool</translation>
    </message>
    <message>
        <source>没有找到网络版硬件设备</source>
        <translation>(no network device found)</translation>
    </message>
    <message>
        <source>输入的文件格式不正确</source>
        <translation>The file name is not valid.</translation>
    </message>
    <message>
        <source>输入参数太长</source>
        <translation>The parameters are too long.</translation>
    </message>
    <message>
        <source>该文件不是可执行文件</source>
        <translation>The file is not executable.</translation>
    </message>
    <message>
        <source>出现通讯错误，可能该程序文件编写有错误，或者输入参数错误</source>
        <translation>Communication error: the program file may be faulty, or the parameters wrong.</translation>
    </message>
    <message>
        <source>卡片程序越界</source>
        <translation>The card program went out of bounds.</translation>
    </message>
    <message>
        <source>%s文件不存在</source>
        <translation>File %s does not exist.</translation>
    </message>
    <message>
        <source>无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x%08X。</source>
        <translation>The file did not run correctly: it may be faulty, or the parameters wrong. Error 0x%08X.</translation>
    </message>
    <message>
        <source>返回结果太长,截取前512字符</source>
        <translation>The result is too long; only its first 512 characters are shown.</translation>
    </message>
    <message>
        <source>输入的字符串不是4个字符</source>
        <translation>The string is not 4 bytes (8 hexadecimal digits).</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请键入一个数。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>网络版测试工具</source>
        <translation>Network Tests</translation>
    </message>
    <message>
        <source>TamrexIV 网络版测试工具</source>
        <translation>TamrexIV Network Test Tool</translation>
    </message>
    <message>
        <source>

    本工具是为了便于开发商完成网络版的程序测试功能，以及作相应的演示应用。
    本工具仅为网络版测试的客户端，需要和服务器端配合使用。仅对网络版适用，而且仅有测试功能。对于单机版以及网络版的设置功能，另有通用的设置工具。
    通过修改当前工作目录下的qv7cli.ini文件，可以指定任意IP地址作为服务器端。
</source>
        <translation>

    This tool helps developers test their programs for the network edition, and serves for demonstrations.
    It is only the test client of the network edition and works together with the server. It is for the network edition only and only tests; the stand-alone and network editions are set up with a setup tool of their own.
    Edit qv7cli.ini in the current working folder to make any IP address the server.
</translation>
    </message>
    <message>
        <source>






              正在连接......</source>
        <translation>






              Connecting......</translation>
    </message>
    <message>
        <source>执行文件</source>
        <translation>Run File</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>重新连接卡片成功</source>
        <translation>Card reconnected</translation>
    </message>
    <message>
        <source>重新连接卡片失败</source>
        <translation>Reconnect failed</translation>
    </message>
    <message>
        <source> 2.0 版设备</source>
        <translation> (version 2.0 device)</translation>
    </message>
    <message>
        <source> 2.1 版设备</source>
        <translation> (version 2.1 device)</translation>
    </message>
    <message>
        <source> 2.2 版设备</source>
        <translation> (version 2.2 device)</translation>
    </message>
    <message>
        <source> 2.3 版设备</source>
        <translation> (version 2.3 device)</translation>
    </message>
    <message>
        <source> 3.0 版设备</source>
        <translation> (version 3.0 device)</translation>
    </message>
    <message>
        <source>想得到更好的服务？请访问我们的站点：</source>
        <translation>Want better service? Visit our site:</translation>
    </message>
    <message>
        <source>或者致信：</source>
        <translation>Or write to:</translation>
    </message>
    <message>
        <source>关于 TamrexIV网络版测试工具</source>
        <translation>About TamrexIV Network Test Tool</translation>
    </message>
    <message>
        <source>TamrexIV网络版测试工具 3.0.0.1版</source>
        <translation>TamrexIV Network Test Tool version 3.0.0.1</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>执行文件名称：</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>浮点－字符串</source>
        <translation>Float - String</translation>
    </message>
    <message>
        <source>浮点-&gt;字符串</source>
        <translation>Float-&gt;String</translation>
    </message>
    <message>
        <source>字符串-&gt;浮点</source>
        <translation>String-&gt;Float</translation>
    </message>
    <message>
        <source>执行文件参数：</source>
        <translation>Parameters:</translation>
    </message>
    <message>
        <source>执行结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>返回结果长度：</source>
        <translation>Result length:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>返回结果：</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>程序越界返回结果：</source>
        <translation>Out-of-bounds result:</translation>
    </message>
    <message>
        <source>设备的应答超时，连接已断开。请点击“重新连接”重新打开设备。</source>
        <translation>The device did not answer in time and the connection was closed. Click &quot;Reconnect&quot; to open the device again.</translation>
    </message>
    <message>
        <source>与设备的连接已断开。请点击“重新连接”重新打开设备。</source>
        <translation>The connection to the device was lost. Click &quot;Reconnect&quot; to open the device again.</translation>
    </message>
    <message>
        <source> — %s</source>
        <translation> — %s</translation>
    </message>
    <message>
        <source>找到的设备：</source>
        <translation>Devices found:</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>标识</source>
        <translation>Identifier</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>打开所选设备</source>
        <translation>Open Device</translation>
    </message>
    <message>
        <source>最近执行</source>
        <translation>Recent Runs</translation>
    </message>
    <message>
        <source>运行脚本...</source>
        <translation>Run Script...</translation>
    </message>
    <message>
        <source>运行脚本 - %s</source>
        <translation>Run Script - %s</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>脚本 (*.txt *.script)</source>
        <translation>Scripts (*.txt *.script)</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>无法读取文件%s</source>
        <translation>Cannot read the file %s</translation>
    </message>
    <message>
        <source>无法保存文件%s</source>
        <translation>Cannot save the file %s</translation>
    </message>
    <message>
        <source>逐字节查看（偏移、十六进制、字符）：</source>
        <translation>Byte view (offset, hexadecimal, text):</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>脚本中有错误的行，没有执行任何一行。</source>
        <translation>The script has lines with errors; no line was run.</translation>
    </message>
    <message>
        <source>（还没有执行记录）</source>
        <translation>(no runs yet)</translation>
    </message>
    <message>
        <source>输入参数中不能含有零字符（NUL）</source>
        <translation>The input parameters must not contain a NUL character</translation>
    </message>
    <message>
        <source>（状态 0x%08X）</source>
        <translation> (status 0x%08X)</translation>
    </message>
    <message>
        <source>Usage: trelvik [--help]

Trelvik, the test console for program files on network key devices: it finds
the device servers, opens the first device and runs its 4-character program
files with hexadecimal input, repeats recent runs, runs scripts of executes,
converts floats and opens another device on its reconnect page. Besides Qt&apos;s
own options it takes no arguments.

It reads qv7cli.ini from the first of these folders that holds one: the
current directory, $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/),
/etc/trelvik/. trelvikctl does the same from the command line.

  --help   this text
</source>
        <translation>Usage: trelvik [--help]

Trelvik, the test console for program files on network key devices: it finds
the device servers, opens the first device and runs its 4-character program
files with hexadecimal input, repeats recent runs, runs scripts of executes,
converts floats and opens another device on its reconnect page. Besides Qt&apos;s
own options it takes no arguments.

It reads qv7cli.ini from the first of these folders that holds one: the
current directory, $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/),
/etc/trelvik/. trelvikctl does the same from the command line.

  --help   this text
</translation>
    </message>
    <message>
        <source>正在连接设备……</source>
        <translation>Connecting to the device…</translation>
    </message>
    <message>
        <source>正在执行文件 %s……</source>
        <translation>Running file %s…</translation>
    </message>
    <message>
        <source>与设备的连接已断开，需要重新连接设备。</source>
        <translation>The connection to the device was lost: reconnect the device.</translation>
    </message>
    <message>
        <source>第 %u 行，共 %u 行</source>
        <translation>Line %u of %u</translation>
    </message>
    <message>
        <source>已执行 %u 行，共 %u 行；失败 %u 行。</source>
        <translation>Ran %u of %u lines; %u failed.</translation>
    </message>
    <message>
        <source>已停止：已执行 %u 行，共 %u 行；失败 %u 行。</source>
        <translation>Stopped: ran %u of %u lines; %u failed.</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>立即停止</source>
        <translation>Stop Now</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>正在执行……</source>
        <translation>Running…</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
</context>
<context>
    <name>trelvikctl</name>
    <message>
        <source>输入参数只能是十六进制数字（0-9、A-F、a-f），$…$ 与 @…@ 之间除外</source>
        <translation>The parameters may hold only hexadecimal digits (0-9, A-F, a-f), except between $…$ and @…@</translation>
    </message>
    <message>
        <source>cannot read the script %s</source>
        <translation>cannot read the script %s</translation>
    </message>
    <message>
        <source>usage: trelvikctl [--trace] list
       trelvikctl [--trace] exec FILE [HEX]
       trelvikctl [--trace] run [SCRIPT]

Works with the key devices of the device servers named in &quot;qv7cli.ini&quot; in the
current directory, else in $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/), else
in /etc/trelvik/ (section NET_CONFIG: HOSTADDR, UDPPORT, TCPPORT, DEVELOPERID;
without HOSTADDR the servers are found by a broadcast on the local network).

  list            one line per device:
                  &lt;slot&gt; version=0x&lt;8 hex&gt; id=&lt;identifier&gt; atr=&lt;64 bytes in hex&gt;
  exec FILE [HEX] opens the first device, runs the 4-character program file FILE
                  with HEX as input (hexadecimal digits as on the execute page:
                  (length + 1) / 2 bytes; $text$ is taken literally, @text@ is
                  skipped), prints length=&lt;n&gt; and result=&lt;hex&gt;, closes the device
  run [SCRIPT]    the execute page&apos;s work in one session: reads SCRIPT (standard
                  input when absent or -), one execute per line as FILE [HEX];
                  blank lines and lines starting with # are skipped. Checks every
                  line first, then opens the first device once and runs each line
                  on it, printing per line
                    &lt;line&gt; ok length=&lt;n&gt; result=&lt;hex&gt;
                    &lt;line&gt; error status=0x&lt;8 hex&gt;   (the message on standard error)
                  and goes on after a device status; closes the device at the end
  --trace         appends the trace of every step to trace.log (level 4)
  --help          this text

Example script (run it with: trelvikctl run steps.txt):
  # echo two bytes, then some text, then a file that is not executable
  0001 0102
  0001 $hi$
  NOEX

Messages go to standard error. Exit status: 0 success (run: every line);
1 the device returned a status (run: for any line; its message is printed);
2 no device found or it could not be opened; 3 bad input, nothing sent: a file
name that is not 4 characters, HEX longer than 1024 characters or with a
character that is not a hexadecimal digit outside $...$ and @...@, or a script
that cannot be read; 64 wrong usage.
</source>
        <translation>usage: trelvikctl [--trace] list
       trelvikctl [--trace] exec FILE [HEX]
       trelvikctl [--trace] run [SCRIPT]

Works with the key devices of the device servers named in &quot;qv7cli.ini&quot; in the
current directory, else in $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/), else
in /etc/trelvik/ (section NET_CONFIG: HOSTADDR, UDPPORT, TCPPORT, DEVELOPERID;
without HOSTADDR the servers are found by a broadcast on the local network).

  list            one line per device:
                  &lt;slot&gt; version=0x&lt;8 hex&gt; id=&lt;identifier&gt; atr=&lt;64 bytes in hex&gt;
  exec FILE [HEX] opens the first device, runs the 4-character program file FILE
                  with HEX as input (hexadecimal digits as on the execute page:
                  (length + 1) / 2 bytes; $text$ is taken literally, @text@ is
                  skipped), prints length=&lt;n&gt; and result=&lt;hex&gt;, closes the device
  run [SCRIPT]    the execute page&apos;s work in one session: reads SCRIPT (standard
                  input when absent or -), one execute per line as FILE [HEX];
                  blank lines and lines starting with # are skipped. Checks every
                  line first, then opens the first device once and runs each line
                  on it, printing per line
                    &lt;line&gt; ok length=&lt;n&gt; result=&lt;hex&gt;
                    &lt;line&gt; error status=0x&lt;8 hex&gt;   (the message on standard error)
                  and goes on after a device status; closes the device at the end
  --trace         appends the trace of every step to trace.log (level 4)
  --help          this text

Example script (run it with: trelvikctl run steps.txt):
  # echo two bytes, then some text, then a file that is not executable
  0001 0102
  0001 $hi$
  NOEX

Messages go to standard error. Exit status: 0 success (run: every line);
1 the device returned a status (run: for any line; its message is printed);
2 no device found or it could not be opened; 3 bad input, nothing sent: a file
name that is not 4 characters, HEX longer than 1024 characters or with a
character that is not a hexadecimal digit outside $...$ and @...@, or a script
that cannot be read; 64 wrong usage.
</translation>
    </message>
</context>
</TS>
