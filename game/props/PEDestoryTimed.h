// game/props/PEDestoryTimed.h — a marker on particle effects; it has no behaviour of its own (timed
// removal of effects is TimeToLive's job).
#pragma once

#include "engine/core/Component.h"

class PEDestoryTimed final : public engine::Behaviour {};
