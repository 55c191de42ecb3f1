// game/platform/AppPlatformBase.h — the common base of the platform bridges (no behaviour of its own).
#pragma once

#include "game/platform/IPlatform.h"

class AppPlatformBase : public IPlatform {};
