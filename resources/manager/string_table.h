#pragma once
// The console's user-visible texts (string table and messages).
namespace manager::strings {

inline constexpr char kAppName[] = "KestrinManager";
inline constexpr char kAboutMenu[] = "关于 KestrinManager(&A)...";  // string 101

inline constexpr char kConnect[] = "连接网络锁";
inline constexpr char kConnectOther[] = "连接其他设备";
inline constexpr char kEnterVendorId[] = "请输入正确的VendorID";
inline constexpr char kFindFailed[] = "查找锁失败";
inline constexpr char kOpenFailed[] = "打开锁失败";
inline constexpr char kIntervalTooShort[] = "刷新时间间隔必须大于60秒";

inline constexpr char kMenuRefresh[] = "刷新";
inline constexpr char kMenuForceDisconnect[] = "强制断开";
inline constexpr char kDeleted[] = "删除成功";
inline constexpr char kBadLogin[] = "用户名或密码不正确";
inline constexpr char kEnterLogin[] = "请正确输入用户名和密码";
inline constexpr char kLoginTooLong[] = "用户名，密码的最大长度不能超过50";

}  // namespace manager::strings
