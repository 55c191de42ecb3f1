/*
 * Loads punch assets from record files and lets reflected fields refer to them by asset path. The
 * loader is registered with the engine's resource system during static initialisation; a field
 * read from JSON then asks for the asset by type and path, which runs the loader, and writing
 * turns the pointer back into its path. A record failing a check gives an error text and no asset.
 */
#include "game/combat/AttackSO.h"

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/io/RecordFile.h"

void AttackSO::Bind(engine::TypeBuilder<AttackSO>& type) {
    type.Field<&AttackSO::animOveride>("animOveride").Field<&AttackSO::totalHit>("totalHit");
}

FOAM_BIND(AttackSO)

void AttackSO::RegisterLoader() {
    // The initialiser of a function-local static runs once, so repeated calls register nothing
    // twice.
    static const bool registered = [] {
        engine::RegisterAssetLoader(typeid(AttackSO), [](engine::World& world, const std::string& fullPath,
                                                         std::string& error) -> std::shared_ptr<void> {
            // `animOveride` names a controller asset, so that loader has to be in place before the
            // record is read.
            engine::AnimatorController::RegisterLoader();
            std::string file;
            engine::Json document;
            if (!engine::io::ReadDataFile(fullPath, &world, file, document, error)) return nullptr;
            if (!document.is_object()) {
                error = file + ": expected one attack {\"animOveride\": ..., \"totalHit\": ...}";
                return nullptr;
            }
            // The file is a single record: read it as a list of one so it gets the record checks.
            std::vector<AttackSO> records;
            if (!engine::io::ReadRecords(engine::Json::array({document}), file, records, error, &world)) return nullptr;
            AttackSO& attack = records.front();
            // A negative count would make the damage negative too, and a hit would then add hp.
            if (attack.totalHit < 1) {
                error = file + ": /totalHit: must be at least 1 (the punch's damage is divided by it)";
                return nullptr;
            }
            if (!attack.animOveride) {
                error = file + ": /animOveride: an attack needs the controller that plays it";
                return nullptr;
            }
            return std::make_shared<AttackSO>(attack);
        });
        return true;
    }();
    (void)registered;
}

namespace {
[[maybe_unused]] const bool attackLoaderRegistered = (AttackSO::RegisterLoader(), true);
}

namespace engine {

bool FieldTraits<std::shared_ptr<const AttackSO>>::Read(std::shared_ptr<const AttackSO>& v, const Json& j,
                                                        ReadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected an attack's asset path such as \"data/PlayerPunch1\"");
        return false;
    }
    // The order of static initialisers across source files is not fixed, so the loader is ensured
    // here as well.
    AttackSO::RegisterLoader();
    auto asset = ctx.LoadAsset(typeid(AttackSO), j.get<std::string>());
    if (!asset) {
        ctx.Error("attack '" + j.get<std::string>() + "' could not be loaded");
        return false;
    }
    // The cast from `void` holds because the loader registered for this type creates an AttackSO.
    v = std::static_pointer_cast<const AttackSO>(asset);
    return true;
}

Json FieldTraits<std::shared_ptr<const AttackSO>>::Write(const std::shared_ptr<const AttackSO>& v, WriteContext& ctx) {
    // An empty pointer becomes JSON null, which Read turns back into an empty pointer.
    if (!v) return nullptr;
    return ctx.AssetPath(v.get());
}

}  // namespace engine
