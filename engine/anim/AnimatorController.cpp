/*
 * Turns controller JSON into an AnimatorController: a graph of parameters, layers, states and
 * transitions, plus the clips and joint names that graph points to by index. Parse picks one of
 * two routes by the presence of "base": ParseBase builds a new graph, while ParseOverride shares
 * the base's graph and replaces clips in a copied list. Names are resolved to indices during
 * parsing, so parameters come before clips, clips before states, and states before transitions.
 * Loading through the World's resources enters at LoadControllerFile, which hands Parse a resolver
 * that loads the base through the same resources. The first error stops the parse, and the
 * half-filled controller is dropped.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace engine {

using Json = nlohmann::json;

// FNV-1a in 32 bits: each byte is xored in first, then multiplied. The parser and
// Animator::StringToHash must share this function, since parameters and states are matched by the
// number alone.
int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast to uint8_t keeps bytes above 127 from being sign-extended where char is signed,
        // so UTF-8 names hash the same on each platform.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    // The upper half of the unsigned range becomes negative here ("a" gives -468965076), so a
    // negative hash is an ordinary value and not a "not found" mark.
    return static_cast<int>(h);
}

// Returns the index into parameters, or -1. ParseBase rejects a second parameter with the same
// hash, so at most one entry can match.
int AnimatorGraph::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// t is a time within one pass. Before the first key and after the last the end rotation is held;
// nothing is blended from the last key back to the first.
Quaternion JointChannel::Sample(float t) const {
    if (rotations.empty()) return Quaternion::identity();
    if (rotations.size() == 1 || t <= times.front()) return rotations.front();
    if (t >= times.back()) return rotations.back();
    // Stops at the first key not earlier than t. The two returns above leave t strictly between
    // the end keys, so hi stays in range. With keys at 0, 0.5 and 1 and t = 0.75, hi is 2 and u is
    // (0.75 - 0.5) / (1 - 0.5) = 0.5.
    size_t hi = 1;
    while (hi < times.size() && times[hi] < t) ++hi;
    float t0 = times[hi - 1], t1 = times[hi];
    float u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    return Quaternion::Slerp(rotations[hi - 1], rotations[hi], u);
}

// Reads one controller file; every error names the file and the JSON path of the bad value.
struct ControllerParser {
    const std::string& source;
    std::string& error;
    // Filled in while parsing goes on, so it may be incomplete after a failure; Parse then returns
    // null instead of handing it out.
    AnimatorController& out;

    // Returns false so that callers can write "return Fail(...)". The first message is kept,
    // because the innermost check knows the exact path and an outer one must not overwrite it.
    bool Fail(const std::string& path, const std::string& message) {
        if (error.empty()) error = source + ": " + path + ": " + message;
        return false;
    }

    // An absent optional key succeeds and leaves v untouched. That is how defaults work, and how
    // an override clip keeps its base's values. A key that is present with the wrong type, null
    // included, is an error.
    bool Number(const Json& j, const char* key, const std::string& path, float& v, bool required = false) {
        auto it = j.find(key);
        if (it == j.end()) return required ? Fail(path, std::string("missing \"") + key + "\"") : true;
        if (!it->is_number()) return Fail(path + "." + key, "expected a number");
        double d = it->get<double>();
        if (!std::isfinite(d)) return Fail(path + "." + key, "expected a finite number");
        v = static_cast<float>(d);
        return true;
    }
    bool String(const Json& j, const char* key, const std::string& path, std::string& v, bool required = false) {
        auto it = j.find(key);
        if (it == j.end()) return required ? Fail(path, std::string("missing \"") + key + "\"") : true;
        if (!it->is_string()) return Fail(path + "." + key, "expected a string");
        v = it->get<std::string>();
        return true;
    }
    bool Bool(const Json& j, const char* key, const std::string& path, bool& v) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return Fail(path + "." + key, "expected true or false");
        v = it->get<bool>();
        return true;
    }

    // Finds or adds a joint, so clips that key the same joint share one index. Entries are
    // appended and never moved; an override starts from a copy of the base's list, so the joint
    // indices in inherited clips stay valid.
    int JointIndex(const std::string& name) {
        auto& joints = out.joints_;
        auto it = std::find(joints.begin(), joints.end(), name);
        if (it != joints.end()) return static_cast<int>(it - joints.begin());
        joints.push_back(name);
        return static_cast<int>(joints.size()) - 1;
    }

    // Reads three numbers starting at element first. The caller must have checked the array size:
    // 3 elements with first = 0, or 4 with first = 1, where element 0 is the key time.
    bool Euler(const Json& j, size_t first, const std::string& path, Quaternion& q) {
        float e[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!j[first + i].is_number()) return Fail(path, "expected numbers");
            e[i] = j[first + i].get<float>();
        }
        q = Quaternion::Euler(e[0], e[1], e[2]);
        return true;
    }

    // Reads into a clip that may already hold values: a fresh one from ParseBase, or a copy of the
    // base's clip from ParseOverride. The caller sets the name. Keys that are present replace what
    // is there, and "events" and "pose" replace the whole list rather than merging with it.
    bool Clip(const Json& j, const std::string& path, AnimationClipDef& clip) {
        if (!j.is_object()) return Fail(path, "expected an object");
        for (auto& [key, value] : j.items())
            if (key != "length" && key != "loop" && key != "events" && key != "pose")
                return Fail(path + "." + key, "unknown key");
        if (!Number(j, "length", path, clip.length)) return false;
        if (clip.length < 0.001f) return Fail(path + ".length", "must be at least 0.001 seconds");
        if (!Bool(j, "loop", path, clip.loop)) return false;
        if (auto it = j.find("events"); it != j.end()) {
            if (!it->is_array()) return Fail(path + ".events", "expected an array");
            // Drops the events inherited from a base clip, so an override with an empty array ends
            // up with none.
            clip.events.clear();
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& e = (*it)[i];
                std::string ep = path + ".events[" + std::to_string(i) + "]";
                if (!e.is_object()) return Fail(ep, "expected an object");
                AnimationEventDef ev;
                // Time is a fraction of one pass, not seconds: 0.25 in a clip of 2 seconds lies
                // half a second in.
                if (!Number(e, "time", ep, ev.normalizedTime, true)) return false;
                if (ev.normalizedTime < 0 || ev.normalizedTime > 1) return Fail(ep + ".time", "must lie in 0..1");
                if (!String(e, "function", ep, ev.function, true)) return false;
                if (ev.function.empty()) return Fail(ep + ".function", "must not be empty");
                // Each argument key found below overwrites ev.argument, so the count is what
                // detects an event that names two of them.
                int args = 0;
                if (auto a = e.find("float"); a != e.end()) {
                    if (!a->is_number()) return Fail(ep + ".float", "expected a number");
                    // Kept as a double: the operation it reaches decides whether it fits.
                    ev.argument = MessageArg(a->get<double>());
                    ++args;
                }
                if (auto a = e.find("int"); a != e.end()) {
                    if (!a->is_number_integer()) return Fail(ep + ".int", "expected an integer");
                    // Each storage kind is compared in its own type. Read as int64_t, the unsigned
                    // value 18446744073709551615 would turn into -1 and pass. 2147483647 is the
                    // largest value accepted.
                    if (a->is_number_unsigned() ? a->get<uint64_t>() > INT32_MAX
                                                : (a->get<int64_t>() < INT32_MIN || a->get<int64_t>() > INT32_MAX))
                        return Fail(ep + ".int", "out of range of an int");
                    ev.argument = MessageArg(a->get<int>());
                    ++args;
                }
                if (auto a = e.find("string"); a != e.end()) {
                    if (!a->is_string()) return Fail(ep + ".string", "expected a string");
                    ev.argument = MessageArg(a->get<std::string>());
                    ++args;
                }
                if (args > 1) return Fail(ep, "an event takes at most one of \"float\", \"int\", \"string\"");
                clip.events.push_back(std::move(ev));
            }
            // Puts the events in time order whatever the order in the file. The stable sort keeps
            // events with equal times in the order they were written.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const AnimationEventDef& a, const AnimationEventDef& b) {
                                 return a.normalizedTime < b.normalizedTime;
                             });
        }
        if (auto it = j.find("pose"); it != j.end()) {
            if (!it->is_object()) return Fail(path + ".pose", "expected an object of joint names");
            clip.pose.clear();
            for (auto& [joint, keys] : it->items()) {
                std::string jp = path + ".pose." + joint;
                JointChannel ch;
                // The joint is registered before its keys are checked, which does no harm on an
                // error because the whole controller is then discarded.
                ch.joint = JointIndex(joint);
                if (!keys.is_array() || keys.empty()) return Fail(jp, "expected [x, y, z] or a list of [t, x, y, z]");
                // The first element tells the two forms apart: a number means one fixed rotation
                // [x, y, z], anything else must be a list of timed keys.
                if (keys[0].is_number()) {
                    if (keys.size() != 3) return Fail(jp, "expected [x, y, z]");
                    Quaternion q;
                    if (!Euler(keys, 0, jp, q)) return false;
                    // times and rotations must stay the same length, so the fixed rotation gets a
                    // time too. Sample returns a single rotation without looking at it.
                    ch.times.push_back(0);
                    ch.rotations.push_back(q);
                } else {
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kp = jp + "[" + std::to_string(k) + "]";
                        if (!keys[k].is_array() || keys[k].size() != 4 || !keys[k][0].is_number())
                            return Fail(kp, "expected [t, x, y, z]");
                        float t = keys[k][0].get<float>();
                        if (t < 0 || t > 1) return Fail(kp, "key time must lie in 0..1");
                        // Equal times are allowed and make a jump. With keys at 0, 0.5, 0.5 and 1,
                        // Sample gives the second key at exactly 0.5 and blends from the third key
                        // just after it.
                        if (!ch.times.empty() && t < ch.times.back()) return Fail(kp, "key times must not decrease");
                        Quaternion q;
                        if (!Euler(keys[k], 1, kp, q)) return false;
                        ch.times.push_back(t);
                        ch.rotations.push_back(q);
                    }
                }
                clip.pose.push_back(std::move(ch));
            }
        }
        return true;
    }

    // Appends the parsed conditions to t. The parameters in g must be complete, because each
    // condition stores a parameter index and its mode is checked against that parameter's type.
    bool Conditions(const Json& j, const std::string& path, const AnimatorGraph& g, AnimatorTransitionDef& t) {
        auto it = j.find("conditions");
        if (it == j.end()) return true;
        if (!it->is_array()) return Fail(path + ".conditions", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            std::string cp = path + ".conditions[" + std::to_string(i) + "]";
            if (!c.is_object()) return Fail(cp, "expected an object");
            // Without "mode" a condition means "if", which fits a bool or trigger. A condition on
            // a float or int parameter therefore has to name its mode.
            std::string param, mode = "if";
            if (!String(c, "parameter", cp, param, true) || !String(c, "mode", cp, mode)) return false;
            AnimatorConditionDef cond;
            cond.parameter = g.FindParameter(AnimatorStringToHash(param));
            if (cond.parameter < 0) return Fail(cp + ".parameter", "unknown parameter '" + param + "'");
            static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
                {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
                {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
                {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
            bool found = false;
            for (auto& [n, m] : kModes)
                if (mode == n) {
                    cond.mode = m;
                    found = true;
                }
            if (!found) return Fail(cp + ".mode", "unknown mode '" + mode + "'");
            AnimatorParameterType type = g.parameters[static_cast<size_t>(cond.parameter)].type;
            bool logical = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            bool isFlag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            // Rejects both mismatches at once: "if" on an int gives true != false, and "greater"
            // on a bool gives false != true.
            if (logical != isFlag) return Fail(cp + ".mode", "mode '" + mode + "' does not fit parameter '" + param + "'");
            if (type == AnimatorParameterType::Float &&
                (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
                return Fail(cp + ".mode", "float parameters compare with \"greater\" or \"less\"");
            if (!Number(c, "threshold", cp, cond.threshold)) return false;
            t.conditions.push_back(cond);
        }
        return true;
    }

    // Returns the state's index within its layer, or -1. ParseBase also uses it to refuse a second
    // state of the same name, which keeps the answer unique.
    int StateIndex(const AnimatorLayerDef& layer, const std::string& name) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Resolves both ends to indices in this one layer, so the layer's states must all be read
    // first and a transition cannot lead into another layer.
    bool Transition(const Json& j, const std::string& path, const AnimatorGraph& g, const AnimatorLayerDef& layer,
                    bool anyState, AnimatorTransitionDef& t) {
        if (!j.is_object()) return Fail(path, "expected an object");
        std::string to, from;
        if (!String(j, "to", path, to, true)) return false;
        t.to = StateIndex(layer, to);
        if (t.to < 0) return Fail(path + ".to", "unknown state '" + to + "'");
        // For an any-state transition "from" is not read, and t.from keeps its default; such
        // transitions go to the layer's anyState list, which needs no source index.
        if (!anyState) {
            if (!String(j, "from", path, from, true)) return false;
            t.from = StateIndex(layer, from);
            if (t.from < 0) return Fail(path + ".from", "unknown state '" + from + "'");
        }
        // The presence of the key is what counts, so an exit time of 0 differs from having none.
        // There is no upper limit: 2.5 is accepted, while a negative value is not.
        if (j.contains("exitTime")) {
            t.hasExitTime = true;
            if (!Number(j, "exitTime", path, t.exitTime)) return false;
            if (t.exitTime < 0) return Fail(path + ".exitTime", "must not be negative");
        }
        if (!Number(j, "duration", path, t.duration) || !Number(j, "offset", path, t.offset) ||
            !Bool(j, "canTransitionToSelf", path, t.canTransitionToSelf))
            return false;
        if (t.duration < 0) return Fail(path + ".duration", "must not be negative");
        if (t.offset < 0 || t.offset > 1) return Fail(path + ".offset", "must lie in 0..1");
        if (!Conditions(j, path, g, t)) return false;
        // With neither of the two there would be nothing for the transition to wait for.
        if (!t.hasExitTime && t.conditions.empty())
            return Fail(path, "a transition needs conditions or an exit time");
        return true;
    }

    // The index found in clipNames is also valid in the controller's clips_, because ParseBase
    // appends to both together.
    int ClipSlot(AnimatorGraph& g, const std::string& name) {
        auto it = std::find(g.clipNames.begin(), g.clipNames.end(), name);
        return it == g.clipNames.end() ? -1 : static_cast<int>(it - g.clipNames.begin());
    }

    // Builds the graph in a local object and stores it in out at the very end. The sections are
    // read in the order parameters, clips, layers, whatever their order in the file, as each one
    // looks up names from those before it.
    bool ParseBase(const Json& root) {
        auto graph = std::make_shared<AnimatorGraph>();
        AnimatorGraph& g = *graph;
        for (auto& [key, value] : root.items())
            if (key != "parameters" && key != "clips" && key != "layers") return Fail(key, "unknown key");
        if (auto it = root.find("parameters"); it != root.end()) {
            if (!it->is_array()) return Fail("parameters", "expected an array");
            if (it->size() > 64) return Fail("parameters", "at most 64 parameters");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& p = (*it)[i];
                std::string pp = "parameters[" + std::to_string(i) + "]";
                if (!p.is_object()) return Fail(pp, "expected an object");
                AnimatorParameter param;
                std::string type = "float";
                if (!String(p, "name", pp, param.name, true) || !String(p, "type", pp, type)) return false;
                if (param.name.empty()) return Fail(pp + ".name", "must not be empty");
                if (type == "float") param.type = AnimatorParameterType::Float;
                else if (type == "int") param.type = AnimatorParameterType::Int;
                else if (type == "bool") param.type = AnimatorParameterType::Bool;
                else if (type == "trigger") param.type = AnimatorParameterType::Trigger;
                else return Fail(pp + ".type", "unknown type '" + type + "' (float, int, bool, trigger)");
                // The default is kept as a float for every type: true becomes 1, and an int
                // default of 3 becomes 3.0.
                if (auto d = p.find("default"); d != p.end()) {
                    if (d->is_boolean()) param.defaultFloat = d->get<bool>() ? 1.0f : 0.0f;
                    else if (d->is_number()) param.defaultFloat = d->get<float>();
                    else return Fail(pp + ".default", "expected a number or a boolean");
                }
                param.hash = AnimatorStringToHash(param.name);
                // Compares hashes, not text, so two different names that happen to collide are
                // refused too. Lookups by id could not tell them apart.
                if (g.FindParameter(param.hash) >= 0) return Fail(pp + ".name", "duplicate parameter '" + param.name + "'");
                g.parameters.push_back(std::move(param));
            }
        }
        if (auto it = root.find("clips"); it != root.end()) {
            if (!it->is_object()) return Fail("clips", "expected an object of clips by name");
            for (auto& [name, value] : it->items()) {
                AnimationClipDef clip;
                clip.name = name;
                if (!Clip(value, "clips." + name, clip)) return false;
                // These two appends must stay paired, since states store one index for both lists.
                // nlohmann's default object iterates in key order, so slots follow the sorted clip
                // names and not the file order.
                g.clipNames.push_back(name);
                out.clips_.push_back(std::move(clip));
            }
        }
        auto layers = root.find("layers");
        if (layers == root.end() || !layers->is_array() || layers->empty())
            return Fail("layers", "expected a non-empty array of layers");
        for (size_t li = 0; li < layers->size(); ++li) {
            const Json& lj = (*layers)[li];
            std::string lp = "layers[" + std::to_string(li) + "]";
            if (!lj.is_object()) return Fail(lp, "expected an object");
            AnimatorLayerDef layer;
            // The fallback name also goes into the state paths: "Idle" in an unnamed second layer
            // has the full path "Layer 1.Idle".
            layer.name = "Layer " + std::to_string(li);
            if (!String(lj, "name", lp, layer.name) || !Number(lj, "weight", lp, layer.weight)) return false;
            if (li == 0) layer.weight = 1;  // the base layer always plays fully
            auto states = lj.find("states");
            if (states == lj.end() || !states->is_array() || states->empty())
                return Fail(lp + ".states", "expected a non-empty array of states");
            for (size_t si = 0; si < states->size(); ++si) {
                const Json& sj = (*states)[si];
                std::string sp = lp + ".states[" + std::to_string(si) + "]";
                if (!sj.is_object()) return Fail(sp, "expected an object");
                AnimatorStateDef s;
                if (!String(sj, "name", sp, s.name, true) || !String(sj, "tag", sp, s.tag) ||
                    !Number(sj, "speed", sp, s.speed))
                    return false;
                if (s.name.empty()) return Fail(sp + ".name", "must not be empty");
                // Names must be unique within a layer because transitions and defaultState refer
                // to states by name. Another layer may reuse them, and fullPathHash then tells
                // them apart.
                if (StateIndex(layer, s.name) >= 0) return Fail(sp + ".name", "duplicate state '" + s.name + "'");
                s.nameHash = AnimatorStringToHash(s.name);
                s.fullPathHash = AnimatorStringToHash(layer.name + "." + s.name);
                s.tagHash = AnimatorStringToHash(s.tag);
                std::string clipName;
                if (!String(sj, "clip", sp, clipName)) return false;
                bool hasBlend = sj.contains("blend");
                // An empty "clip" counts as absent here. A state with neither key is accepted and
                // keeps the defaults of AnimatorStateDef.
                if (!clipName.empty() && hasBlend) return Fail(sp, "a state has a \"clip\" or a \"blend\", not both");
                if (!clipName.empty()) {
                    s.clip = ClipSlot(g, clipName);
                    if (s.clip < 0) return Fail(sp + ".clip", "unknown clip '" + clipName + "'");
                } else if (hasBlend) {
                    const Json& b = sj["blend"];
                    std::string bp = sp + ".blend";
                    std::string param;
                    // String runs only when b is an object. If it fails it has already recorded
                    // its own message, so plain false is returned in that case.
                    if (!b.is_object() || !String(b, "parameter", bp, param, true)) return b.is_object() ? false : Fail(bp, "expected an object");
                    s.blendParameter = g.FindParameter(AnimatorStringToHash(param));
                    if (s.blendParameter < 0 ||
                        g.parameters[static_cast<size_t>(s.blendParameter)].type != AnimatorParameterType::Float)
                        return Fail(bp + ".parameter", "'" + param + "' is not a float parameter");
                    auto motions = b.find("motions");
                    if (motions == b.end() || !motions->is_array() || motions->empty())
                        return Fail(bp + ".motions", "expected a non-empty array");
                    for (size_t mi = 0; mi < motions->size(); ++mi) {
                        const Json& mj = (*motions)[mi];
                        std::string mp = bp + ".motions[" + std::to_string(mi) + "]";
                        if (!mj.is_object()) return Fail(mp, "expected an object");
                        BlendMotion m;
                        std::string cn;
                        if (!String(mj, "clip", mp, cn, true) || !Number(mj, "threshold", mp, m.threshold)) return false;
                        m.clip = ClipSlot(g, cn);
                        if (m.clip < 0) return Fail(mp + ".clip", "unknown clip '" + cn + "'");
                        // Thresholds must rise strictly, so neighbouring motions never have a gap
                        // of zero: 0, 1.5, 4 passes and 0, 2, 2 fails.
                        if (!s.motions.empty() && m.threshold <= s.motions.back().threshold)
                            return Fail(mp + ".threshold", "thresholds must increase");
                        s.motions.push_back(m);
                    }
                }
                layer.states.push_back(std::move(s));
            }
            // Without "defaultState" the first state listed is the default.
            std::string def = layer.states.front().name;
            if (!String(lj, "defaultState", lp, def)) return false;
            layer.defaultState = StateIndex(layer, def);
            if (layer.defaultState < 0) return Fail(lp + ".defaultState", "unknown state '" + def + "'");
            // One list per source state, sized once the states are complete, so that the appends
            // below can index it by t.from.
            layer.transitions.resize(layer.states.size());
            if (auto any = lj.find("anyState"); any != lj.end()) {
                if (!any->is_array()) return Fail(lp + ".anyState", "expected an array");
                for (size_t ti = 0; ti < any->size(); ++ti) {
                    AnimatorTransitionDef t;
                    if (!Transition((*any)[ti], lp + ".anyState[" + std::to_string(ti) + "]", g, layer, true, t))
                        return false;
                    layer.anyState.push_back(std::move(t));
                }
            }
            if (auto tr = lj.find("transitions"); tr != lj.end()) {
                if (!tr->is_array()) return Fail(lp + ".transitions", "expected an array");
                for (size_t ti = 0; ti < tr->size(); ++ti) {
                    AnimatorTransitionDef t;
                    if (!Transition((*tr)[ti], lp + ".transitions[" + std::to_string(ti) + "]", g, layer, false, t))
                        return false;
                    // Transition has already checked t.from, so the index is in range. Transitions
                    // of one state keep their order in the file.
                    layer.transitions[static_cast<size_t>(t.from)].push_back(std::move(t));
                }
            }
            g.layers.push_back(std::move(layer));
        }
        out.graph_ = std::move(graph);
        return true;
    }

    // base must not be null; Parse checks that. The result points to the same graph object as the
    // base, so state, parameter and clip indices mean the same in both. For an override of an
    // override, that is still the graph of the controller at the root.
    bool ParseOverride(const Json& root, std::shared_ptr<const AnimatorController> base) {
        for (auto& [key, value] : root.items())
            if (key != "base" && key != "clips") return Fail(key, "unknown key in an override controller");
        out.base_ = base;
        out.graph_ = base->sharedGraph();
        // Clips and joints are copied, not shared, because the overrides below change them and the
        // base may be in use elsewhere.
        out.clips_ = base->clips();
        out.joints_ = base->joints();
        auto clips = root.find("clips");
        if (clips == root.end()) return true;
        if (!clips->is_object()) return Fail("clips", "expected an object of clips by name");
        for (auto& [name, value] : clips->items()) {
            int slot = -1;
            // The replacement must go into the same slot, because the states in the shared graph
            // refer to clips by index. This is also why an override cannot add a clip.
            for (size_t i = 0; i < out.clips_.size(); ++i)
                if (out.clips_[i].name == name) slot = static_cast<int>(i);
            if (slot < 0) return Fail("clips." + name, "the base controller has no clip '" + name + "'");
            AnimationClipDef clip = out.clips_[static_cast<size_t>(slot)];  // unspecified keys keep the base's values
            if (!Clip(value, "clips." + name, clip)) return false;
            out.clips_[static_cast<size_t>(slot)] = std::move(clip);
        }
        return true;
    }
};

// Returns null with error set on failure, and leaves error empty on success. source appears in
// messages and is not opened. resolveBase may be null when no override is expected; otherwise it
// is called during this call with resolverContext passed through.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& source,
                                                              std::string& error, BaseResolver resolveBase,
                                                              void* resolverContext) {
    error.clear();
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        error = source + ": not valid JSON";
        return nullptr;
    }
    if (!root.is_object()) {
        error = source + ": expected a JSON object";
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    ControllerParser parser{source, error, *controller};
    // The presence of "base" alone makes the file an override; "parameters" and "layers" are then
    // refused as unknown keys.
    if (auto base = root.find("base"); base != root.end()) {
        if (!base->is_string()) {
            error = source + ": base: expected a controller path";
            return nullptr;
        }
        if (!resolveBase) {
            error = source + ": base: override controllers cannot be resolved here";
            return nullptr;
        }
        std::string baseError;
        auto baseController = resolveBase(resolverContext, base->get<std::string>(), baseError);
        if (!baseController) {
            // The base's own message is put after this file's, so an error deep in a chain lists
            // each file on the way down to it.
            error = source + ": base: '" + base->get<std::string>() + "': " + baseError;
            return nullptr;
        }
        if (!parser.ParseOverride(root, baseController)) return nullptr;
    } else if (!parser.ParseBase(root)) {
        return nullptr;
    }
    return controller;
}

namespace {
thread_local int g_baseDepth = 0;  // bounds chains of overrides (and cycles between files)

// The resolver that LoadControllerFile passes to Parse; context is the World given there.
std::shared_ptr<const AnimatorController> ResolveFromResources(void* context, const std::string& path,
                                                               std::string& error) {
    World& world = *static_cast<World*>(context);
    // The depth is tested before it is raised, so values 0 to 8 pass: nine bases can be nested,
    // and the tenth is refused.
    if (g_baseDepth > 8) {
        error = "override chain too deep (a cycle between files?)";
        return nullptr;
    }
    ++g_baseDepth;
    std::string loadError;
    auto asset = world.resources().LoadUntyped(typeid(AnimatorController), path, &loadError);
    // Lowered before the result is examined, so a failed load and a successful one both leave the
    // count balanced.
    --g_baseDepth;
    if (!asset) {
        error = loadError.empty() ? "could not be loaded" : loadError;
        return nullptr;
    }
    return std::static_pointer_cast<const AnimatorController>(asset);
}

// Accepts the path with or without its extension: "controllers/Player" opens
// "controllers/Player.json". Parse gets the completed name, so its errors name the file that was
// opened.
std::shared_ptr<void> LoadControllerFile(World& world, const std::string& fullPath, std::string& error) {
    std::string file = fullPath;
    // The size test must come first: for a shorter name, size() - 5 would wrap round to a huge
    // unsigned offset and compare would throw.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be opened";
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return AnimatorController::Parse(buffer.str(), file, error, &ResolveFromResources, &world);
}

// Registers the loader during static initialization, so RegisterAssetLoader has to work before
// main has set anything up.
[[maybe_unused]] const bool g_loaderRegistered = [] {
    AnimatorController::RegisterLoader();
    return true;
}();
}  // namespace

// May be called more than once; later calls return at once. The flag has a constant initial value,
// so it is valid even when the call comes from another static initializer.
void AnimatorController::RegisterLoader() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAssetLoader(typeid(AnimatorController), &LoadControllerFile);
}

}  // namespace engine
