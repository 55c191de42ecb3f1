// engine/io/SceneFile.h — scene and prefab files: JSON under assets/ turned into objects.
//
// The io module owns the file formats of scenes and prefabs and the registry-driven binding of their
// field values; it promises that a file either loads completely or leaves nothing behind, with every
// problem reported as "<file>: <JSON pointer>: <problem>", one per line.
//
// Scene file:   {"objects": [<object>, ...]}
// Prefab file:  <object>                      (one root; loaded as a template, never awake)
//
// <object> keys (all optional):
//   "name": "Player"                          default "GameObject" ("/" is not allowed in names)
//   "tag": "Player", "layer": 8 | "UI", "active": true
//   "transform": {"position": [x, y, z], "rotation": [x, y, z] Euler degrees (or [x, y, z, w]),
//                 "scale": [x, y, z] | s}     local values
//   "components": [{"type": "BoxCollider", "enabled": false, "<field>": <value>, ...}, ...]
//   "children": [<object>, ...]
//   "grid": <grid>                            generates children (see below)
// A prefab instance is an object with "prefab": "prefabs/Bullet" (resource path, no extension). Its
// "name", "tag", "layer", "active" and "transform" entries replace the template's, "components" and
// "children" are added to the instance root, and "overrides" sets values inside it:
//   "overrides": {"Barrel/Tip#ParticleSystem.startSize": 0.2,   child path (relative), type, field
//                 "#Turret.bulletSpeed": 12,                    "" is the instance root
//                 "Barrel.active": false}                       name, tag, layer, active, position,
//                                                               rotation or scale of an object
// <grid>: a template repeated over cells (x fastest, then y, then z):
//   {"count": [nx, ny, nz], "spacing": [sx, sy, sz], "origin": [x, y, z], "centered": false,
//    "cell": <object or prefab instance>,     its name may use {i} (generated index), {x}, {y}, {z};
//                                              its transform position is added to the cell position
//    "skip": [[x, y, z], ...],                cells left empty
//    "variations": [{"cells": [[x, y, z], ...] | "every": [ex, ey, ez], "phase": [px, py, pz],
//                    "overrides": {...}}, ...],   overrides (as above) of the matching cells
//    "perCell": {"<override key>": [one value per generated cell]},
//    "jitter": {"position": [x, y, z], "rotation": [x, y, z], "scale": s, "seed": n}}
//                                              uniform random offsets in ±value, the same for a seed
// At most 100,000 cells per grid.
//
// Field values go through the registry's FieldTraits (engine/core/Reflect.h). References:
//   "@/Root/Child"       a GameObject, or the first component on it that fits the field's type
//   "@/Root/Child#Type"  a component by registered type name
//   "prefab:prefabs/X"   a prefab's template root (or a fitting component on it)
//   null or ""           none
// Paths name objects of the same file: in a prefab, "/<root name>/..." (a reference to the prefab's own
// path is its root, so instances point to themselves). References are resolved after every object of
// the file exists. The ReadContext outlives every `assign` callback, and its `path` is set back to the
// reference's JSON path while one runs, so a codec (UI event bindings: a target plus an operation
// looked up with TypeInfo::FindMethod) may report its own error from there; that error replaces the
// generic "does not fit" message and ends the search for a fitting component.
// Comments (// and /* */) are allowed in files.
#pragma once

#include <string>

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace engine::io {

// Sets the world's scene loader to LoadSceneFile and registers the Prefab asset loader.
void InstallSceneLoader(World& world);

// The scene loader: builds every object of the file at `path` into `scene`, which the world is
// loading. `path` is a file path ("assets/scenes/Game.json"); ".json" is added when missing, and a
// path not found as given is tried under the world's asset root. Returns false with every error,
// one per line, in `error`; the world then drops whatever was created.
bool LoadSceneFile(World& world, Scene& scene, const std::string& path, std::string& error);

// Registers the loader of Prefab assets (process-wide; InstallSceneLoader calls it). Prefab files are
// "<asset root>/<path>.json"; world.resources().Load<Prefab>("prefabs/Bullet") loads one as a template.
void RegisterPrefabLoader();

}  // namespace engine::io
