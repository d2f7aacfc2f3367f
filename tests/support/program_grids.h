// The grid library's constants for a grid program of the tests' table, for
// tests that work a program's frames out in their own process.
#pragma once

#include <stdexcept>

#include "grid.h"
#include "programs_table.h"

namespace testing_support {

inline GridConstants gridConstantsOf(const ProgramFacts& program) {
    switch (program.motion) {
        case GridMotion::Rotating:
            return {program.gridSize, program.scale, program.angleStep, rotatingGridTransform};
        case GridMotion::Tilting:
            return {program.gridSize, program.scale, program.angleStep, tiltingGridTransform};
        case GridMotion::Wave:
            return {program.gridSize, program.scale, program.angleStep, waveGridTransform};
        case GridMotion::None:
            break;
    }
    throw std::invalid_argument(std::string(program.name) + " draws no grid");
}

}  // namespace testing_support
