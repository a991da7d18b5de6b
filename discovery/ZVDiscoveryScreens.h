#pragma once

class ZVShellRouter;

// The discovery screens the router opens: game detail (30), event rooms (40), category (50),
// game list (60) and event list (70).
namespace ZVDiscoveryScreens {
void installInRouter(ZVShellRouter &router);
} // namespace ZVDiscoveryScreens
