#pragma once
// The stores a build can target, shared by store identification
// (services/cross_platform_manager.h) and the cross-promotion feed choice.
// Values are the platform's own numbering.

#include <string_view>

// What CrossPlatformManager::GetActiveStore answers.
enum class StoreKind {
    NotSpecified = 0,
    GooglePlay = 1,
    AmazonAppStore = 2,
    DistributionPortal = 3,
    MacAppStore = 4,
    AppleAppStore = 5,
    WinRT = 6,
    fake = 7,
};

// The distribution portal's stores.
enum class UDPStore {
    UNKNOWN = 0,
    UDPSANDBOX = 1,
    SAMSUNGGALAXYSTORE = 2,
    QOOAPP = 3,
    ONESTORE = 4,
    APPTUTTI = 5,
    HTC = 6,
    XIAOMI = 7,
    XIAOMISTORE = 8,
    XIAOMISTORECN = 9,
    HUAWEI = 10,
    TPAY = 11,
    UPTODOWN = 12,
    LEGIONREALM = 13,
    SHAREIT = 14,
    JIOGAMESSTORE = 15,
    JIO = 16,
};

inline constexpr int kUDPStoreCount = 17;

std::string_view storeKindName(StoreKind kind);
std::string_view udpStoreName(UDPStore store);
