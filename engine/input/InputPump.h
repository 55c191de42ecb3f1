// engine/input/InputPump.h — a backend that feeds platform events into the Input service.
#pragma once

#include <memory>

namespace engine {

class Input;

class InputPump {
public:
    virtual ~InputPump() = default;
    // Called once per frame at the start of the frame; feeds everything that happened since the last call.
    virtual void Pump(Input& input) = 0;
};

// SDL2 events (keyboard, mouse, touch, game controllers, window and application events). SDL's video
// subsystem must already be initialised by whoever owns the window; returns nullptr (with an error
// logged) when SDL's event subsystem cannot be started.
std::unique_ptr<InputPump> CreateSdlInputPump();

}  // namespace engine
