// engine/render/Render.h — the rendering module: what it owns and what it promises.
//
// Owns the render data, which works without a graphics context (headless runs and tests):
//   Mesh, MeshBuilder (box, sphere, capsule, cylinder, plane, quad, dome bubble, rounded key),
//   Texture, Material, MeshFilter, Renderer / MeshRenderer (world bounds, per-renderer material copies),
//   Camera (main camera by the "MainCamera" tag), Light, VirtualCamera + ThirdPersonFollow moved by the
//   CameraRig after LateUpdate, ParticleEffect, Font / GlyphAtlas / TextLayout for UI text, and the
//   scene-file forms of meshes, materials and textures (RenderAssets.h).
// And the OpenGL ES 3 backend behind RenderDevice: a Window (SDL2) or an offscreen target (EGL
// surfaceless Mesa, no display needed), drawn by the RenderService in the frame's Render hook:
// sky gradient, one shadowed directional light with hemispheric ambient, instanced batches of
// renderers sharing mesh and material, transparent batches, billboard particles, then the UI draw list.
// GL, EGL, SDL, stb and fontconfig stay inside this folder; nothing of them reaches these headers.
//
// Typical use by the app:
//   auto device = CreateOffscreenRenderDevice(1280, 720, error);     // or CreateWindowRenderDevice(*window, error)
//   RenderService::Of(world).SetDevice(std::move(device));
//   world.Step(dt);                                                  // draws in the Render hook
//   RenderService::Of(world).SaveScreenshot("out.png", error);
#pragma once

#include "engine/draw/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderService.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Window.h"
