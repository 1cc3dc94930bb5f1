/*
 * Gives store enum values their names for text output, through a switch for one enum and a table
 * for the other; a number outside either enum gets the name of value 0.
 */
#include "services/store_kinds.h"

std::string_view storeKindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::NotSpecified: return "NotSpecified";
        case StoreKind::GooglePlay: return "GooglePlay";
        case StoreKind::AmazonAppStore: return "AmazonAppStore";
        case StoreKind::DistributionPortal: return "DistributionPortal";
        case StoreKind::MacAppStore: return "MacAppStore";
        case StoreKind::AppleAppStore: return "AppleAppStore";
        case StoreKind::WinRT: return "WinRT";
        case StoreKind::fake: return "fake";
    }
    return "NotSpecified";
}

std::string_view udpStoreName(UDPStore store) {
    // The enum value is the index, so the order must match: UPTODOWN is 12 and its name is entry
    // 12.
    static constexpr std::string_view kNames[kUDPStoreCount] = {
        "UNKNOWN", "UDPSANDBOX", "SAMSUNGGALAXYSTORE", "QOOAPP",  "ONESTORE",    "APPTUTTI",
        "HTC",     "XIAOMI",     "XIAOMISTORE",        "XIAOMISTORECN", "HUAWEI", "TPAY",
        "UPTODOWN", "LEGIONREALM", "SHAREIT",          "JIOGAMESSTORE", "JIO",
    };
    const int i = int(store);
    return i >= 0 && i < kUDPStoreCount ? kNames[i] : kNames[0];
}
