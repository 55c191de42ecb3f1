// game/ui/NonBreakingSpaceText.h — keeps a label from wrapping between words: whenever the label's
// geometry is rebuilt, every normal space of its text becomes a no-break space (U+00A0).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Text;
}

class NonBreakingSpaceText final : public engine::Behaviour {
public:
    // Every " " of `text` replaced by U+00A0 (UTF-8 C2 A0); true when anything changed.
    static bool ReplaceSpaces(std::string& text);

    static constexpr std::string_view no_breaking_space = "\xC2\xA0";

    engine::Ref<engine::Text> mytext;  // the label of this object, found when first started

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnTextChanged();
};
