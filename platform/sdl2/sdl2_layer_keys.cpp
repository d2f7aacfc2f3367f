/*
 * Decides from a key event's symbol and modifiers alone, with no state kept, whether the key is
 * the layer's or the program's. EventTranslator asks before it makes a key message, and an empty
 * optional lets the key through to the program. A LayerKey that asks for nothing still counts as
 * an answer, and that is how releases are swallowed.
 */
#include "sdl2/sdl2_layer_keys.h"

namespace platform::sdl2 {
namespace {

enum class Meaning { None, Pause, Step, Faster, Slower, Normal };

// What the key means to the layer, by the character it gives: + is Shift
// with = on many layouts, and the keypad's count too.
Meaning meaningOf(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
        case SDLK_SPACE:
            return Meaning::Pause;
        case SDLK_RIGHT:
            return Meaning::Step;
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            return Meaning::Faster;
        // SDL's symbol ignores Shift, so a typed + arrives as = with the Shift modifier on such
        // layouts.
        case SDLK_EQUALS:
            return shift ? Meaning::Faster : Meaning::Normal;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Meaning::Slower;
        case SDLK_0:
        case SDLK_KP_0:
            return shift ? Meaning::None : Meaning::Normal;
        default:
            return Meaning::None;
    }
}

BackendEvent clockEvent(BackendEvent::ClockKey key) {
    BackendEvent event;
    event.kind = BackendEvent::Kind::Clock;
    event.clock = key;
    return event;
}

}  // namespace

std::optional<LayerKey> layerKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.mod & KMOD_ALT) return std::nullopt;
    const Meaning meaning = meaningOf(key.keysym);
    if (meaning == Meaning::None) return std::nullopt;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool pressed = key.type == SDL_KEYDOWN;
    if (ctrl) {
        // Ctrl with + or - is the zoom; Ctrl with the others is the program's.
        if (meaning != Meaning::Faster && meaning != Meaning::Slower) return std::nullopt;
        LayerKey zoom;
        // Repeats are not filtered, so holding the key keeps zooming; a release leaves zoomBy at
        // 0.
        if (pressed) zoom.zoomBy = meaning == Meaning::Faster ? 1 : -1;
        return zoom;
    }
    LayerKey result;
    // A held Space would otherwise pause and resume in turn with each repeat. The other keys do
    // repeat: holding the Right arrow asks for step after step.
    if (!pressed || (key.repeat && meaning == Meaning::Pause)) return result;
    using Key = BackendEvent::ClockKey;
    switch (meaning) {
        case Meaning::Pause:
            result.clock = clockEvent(Key::PauseOrResume);
            break;
        case Meaning::Step:
            result.clock = clockEvent(Key::Step);
            break;
        case Meaning::Faster:
            result.clock = clockEvent(Key::Faster);
            break;
        case Meaning::Slower:
            result.clock = clockEvent(Key::Slower);
            break;
        case Meaning::Normal:
            result.clock = clockEvent(Key::NormalSpeed);
            break;
        case Meaning::None:
            break;
    }
    return result;
}

}  // namespace platform::sdl2
