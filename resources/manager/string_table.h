#pragma once
// KestrinManager's string table: every text that the console, kestrinctl and
// kestrin-exporter show, defined once, by id. 101 is the About item; the others
// follow it.
#include <string>

#include "platform/text.h"
#include "platform/text_format.h"

namespace manager {

enum class StringId {
    kAboutMenu = 101,
    kAppTitle,
    kMainTitle,
    kVendorIdLabel,
    kConnect,
    kConnectOther,
    kAutoRefresh,
    kSecondsPerRefresh,
    kRefresh,
    kCancel,
    kAboutTitle,
    kAboutVersion,
    kOk,
    kLoginGroup,
    kUserNameLabel,
    kPasswordLabel,
    kDisconnect,
    kRemember,
    kForceDisconnect,
    kExport,
    kExportTitle,
    kCsvFiles,
    kJsonFiles,
    kFindLabel,
    kWalkProgress,
    // Messages.
    kEnterVendorId,
    kFindFailed,
    kOpenFailed,
    kIntervalTooShort,
    kDeleted,
    kBadLogin,
    kEnterLogin,
    kLoginTooLong,
    kIntervalTooLong,
    kExportFailed,
    kNothingToExport,
    kNotFound,
    kFindWhat,
    // Why a find failed, on the line under kFindFailed.
    kNoAnswerTcpThenUdp,
    kNoAnswerUdp,
    kNoTransport,
    kServiceStatus,
    kVendorNotServed,
    kNameNotResolved,
    kIpv6Address,
    kLookupTimedOut,
    kBrokenReplyTcp,
    kBrokenReplyUdp,
    kFindCancelled,
    // A walk that failed, the key opened again, a stale force-disconnect.
    kWalkFailed,
    kWalkNoAnswer,
    kWalkRefused,
    kShownTreeFrom,
    kKeyReopened,
    kReopenFailed,
    kTargetChanged,
    // Texts of the tree's nodes. Force-disconnect recognises a connection
    // node by kConnectionMarker, which every translation of kConnectionNode
    // must contain.
    kRootNode,
    kSharedNode,
    kPrivateNode,
    kCurrentConnectionsNode,
    kMaxConnectionsNode,
    kConnectionNode,
    kConnectionMarker,
    kLastConnectTimeNode,
    kProcessCountNode,
    kUseStateNode,
    kProcessesNode,
    kConsoleHelp,
    // kestrinctl.
    kCtlHelp,
    kCtlTryHelp,
    kCtlNeedsValue,
    kCtlBadModule,
    kCtlBadMac,
    kCtlBadPid,
    kCtlUnknownOption,
    kCtlExpectedCommand,
    kCtlTreeOptions,
    kCtlEmptyVendorId,
    kCtlSessionsOptions,
    kCtlDisconnectJson,
    kCtlDisconnectOptions,
    kCtlUnknownCommand,
    kCtlEmptyLogin,
    kCtlLoginTooLong,
    kCtlUnreadableConfig,
    kCtlOtherStatus,
    // kestrin-exporter.
    kExporterHelp,
    kExporterTryHelp,
    kExporterUnexpectedArgument,
    kExporterBadVendorId,
    kExporterRepeatedVendorId,
    kExporterNoVendorId,
    kExporterBadInterval,
    kExporterBadListenAddress,
    kExporterCannotListen,
    kExporterAddressUnusable,
};

// The text with this id.
platform::Text LoadString(StringId id);

// The text in the user's language (UTF-8), and with values put in.
inline std::string Tr(StringId id) {
    return platform::Tr(LoadString(id));
}
template <typename... Values>
std::string FormatString(StringId id, Values... values) {
    return platform::FormatText(LoadString(id), values...);
}

}  // namespace manager
