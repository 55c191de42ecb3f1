// game/minigames/puzzle/Answer.h — one answer of a quiz question (a data record).
#pragma once

#include <string>

#include "engine/core/Reflect.h"

struct Answer {
    std::string text;
    bool isRight = false;  // informative only: a question's first answer is its right one

    static void Bind(engine::TypeBuilder<Answer>& type) {
        type.Field<&Answer::text>("text").Field<&Answer::isRight>("isRight");
    }
};
