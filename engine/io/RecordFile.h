// engine/io/RecordFile.h — data files of plain records (quiz questions, attack data, shop entries).
//
// A record type registers its fields like a component (FOAM_REFLECT or an in-class Bind). Its data file
// is JSON (comments allowed):
//   [ {"<field>": <value>, ...}, ... ]            records in order, or
//   {"<label>": {"<field>": <value>, ...}, ...}   records in order of their labels, which name them in messages
// Fields read through the same FieldTraits as scene files; fields left out keep the record's defaults.
// Errors read "<file>: <JSON pointer>: <problem>", one per line, as scene files do, and a file with any
// error loads nothing. References to scene objects cannot appear in data files; asset fields load
// through the world's resources when a world is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {
class World;
}

namespace engine::io {

// Untyped core of the loaders below: `append` adds a default record and returns its address.
bool ReadRecordDocument(const TypeInfo& info, const Json& document, const std::string& file, World* world,
                        const std::function<void*()>& append, std::string& error);
// Finds (as given, with ".json" added, then under the world's asset root), reads and parses a file.
bool ReadDataFile(const std::string& path, World* world, std::string& file, Json& document, std::string& error);

// Records from a parsed document; `file` names it in messages. `out` is replaced only on success.
template <typename T>
bool ReadRecords(const Json& document, const std::string& file, std::vector<T>& out, std::string& error,
                 World* world = nullptr) {
    const TypeInfo* info = TypeRegistry::instance().Find(typeid(T));
    if (!info || !info->isRecord) {
        error = file + ": the record type is not registered";
        return false;
    }
    std::vector<T> records;
    auto append = [&records]() -> void* { return &records.emplace_back(); };
    // Addresses handed out must stay put while the document is read.
    records.reserve(document.is_array() || document.is_object() ? document.size() : 0);
    if (!ReadRecordDocument(*info, document, file, world, append, error)) return false;
    out = std::move(records);
    return true;
}

// Records from a data file.
template <typename T>
bool LoadRecords(const std::string& path, std::vector<T>& out, std::string& error, World* world = nullptr) {
    std::string file;
    Json document;
    if (!ReadDataFile(path, world, file, document, error)) return false;
    return ReadRecords(document, file, out, error, world);
}

}  // namespace engine::io
