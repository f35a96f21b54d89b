#pragma once
// Between the game and its sound output module. The module holds everything
// of Qt Multimedia and the sound server's libraries; the game loads it only
// when sound is first played, off the window's thread, so those libraries
// never delay the start. Plain C, so the two sides need agree on nothing else.

#include <stdint.h>

extern "C" {

struct PoolSoundHost {
    void* context;
    // The format chosen, once, before the first samples are asked for.
    void (*prepare)(void* context, int sampleRate, int channels);
    // Interleaved frames of 16-bit or float samples for the output.
    void (*mix16)(void* context, int16_t* out, int frames);
    void (*mixFloat)(void* context, float* out, int frames);
};

// Opens the system's default sound output on the calling thread, which must
// run an event loop, and starts taking samples from the host. Returns the
// open output, or nullptr when there is none to open (no device, no server).
typedef void* (*PoolSoundOpen)(const PoolSoundHost* host);
// Stops and frees an output that PoolSoundOpen returned, on the same thread.
typedef void (*PoolSoundClose)(void* output);

} // extern "C"

// The names the module exports them under.
#define POOL_SOUND_OPEN "pool_sound_open"
#define POOL_SOUND_CLOSE "pool_sound_close"
