// Build-time generator of the game's clips: clip_generator <asset folder> [--no-speech].
// Compiled into the generator only; the content library sees an empty file.
#ifdef CITYDRIVE_CLIP_GENERATOR

#include <cstdio>
#include <cstring>

#include "content/src/clips/clip_synth.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: clip_generator <asset folder> [--no-speech]\n");
        return 2;
    }
    const bool speech = !(argc > 2 && std::strcmp(argv[2], "--no-speech") == 0);
    const int written = clip_synth::generateAll(argv[1], speech);
    const int wanted = static_cast<int>(clip_synth::clipRecipes().size());
    std::printf("clip generator: %d of %d clips written\n", written, wanted);
    return written == wanted ? 0 : 1;
}

#endif
