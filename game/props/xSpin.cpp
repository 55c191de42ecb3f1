/*
 * Turns dir into a unit axis once at start, so changing dir later has no effect. At speed 10, a
 * 0.02 s frame turns the object 0.2 degrees.
 */
#include "game/props/xSpin.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

void xSpin::Start() {
    switch (dir) {
        case DirRotate::Y: vector3ToRotate = {0, 1, 0}; break;
        case DirRotate::Z: vector3ToRotate = {0, 0, 1}; break;
        default: vector3ToRotate = {1, 0, 0}; break;  // X, and any number a scene file got wrong
    }
}

void xSpin::Update() { transform().Rotate(vector3ToRotate * (rotationSpeed * world().time().deltaTime)); }

FOAM_REFLECT(xSpin, rotationSpeed, dir, vector3ToRotate)
