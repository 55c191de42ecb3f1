// game/minigames/puzzle/Question.h — a quiz question of the puzzle rooms (a data record).
//
// Questions live in a data file (assets/data/PuzzleQuestions.json). Only the first two answers are
// shown and the first is the right one; `questionImage` is the asset path of an optional picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/minigames/puzzle/Answer.h"

struct Question {
    std::string questionText;
    std::string questionImage;  // empty: no picture
    std::vector<Answer> answers;
    int32_t difficulty = 0;

    static void Bind(engine::TypeBuilder<Question>& type) {
        type.Field<&Question::questionText>("questionText")
            .Field<&Question::questionImage>("questionImage")
            .Field<&Question::answers>("answers")
            .Field<&Question::difficulty>("difficulty");
    }
};
