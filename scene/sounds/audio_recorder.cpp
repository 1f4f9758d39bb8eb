/*
 * Captures the headless mix as a growing stereo sample buffer, with timed marks for moves and
 * captures kept next to it. Every late update first compares the board with the counts from the
 * frame before, then mixes just enough audio to reach the frame's end. Marks and samples share one
 * clock that begins at Start, which is what lets the saved labels line up with the saved sound.
 */
#include "scene/sounds/audio_recorder.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/headless/headless_platform.h"
#include "rules/components/board_manager.h"
#include "scene/sounds/game_sounds.h"

int AudioRecorder::SampleRate() const {
    return platform != nullptr ? platform->Mixer().SampleRate() : 48000;
}

void AudioRecorder::Start() {
    start_ = engine::Time::Seconds();
}

void AudioRecorder::LateUpdate() {
    const double now = engine::Time::Seconds() - start_;
    // Comes before the platform check, so marks are kept even when there is nothing to mix.
    NoteBoard(now);
    if (platform == nullptr) {
        return;
    }
    // Up to the end of this frame; counting from the start keeps rounding from drifting.
    const double until = now + static_cast<double>(engine::Time::Delta());
    // At 48000 Hz, a frame ending at 0.05 s wants 2400 frames in total; with 1600 already held,
    // 800 are mixed.
    const auto wanted = static_cast<size_t>(std::llround(until * SampleRate()));
    if (wanted <= frames_) {
        return;
    }
    const std::vector<float> mixed =
        platform->MixFor(static_cast<double>(wanted - frames_) / SampleRate());
    samples_.insert(samples_.end(), mixed.begin(), mixed.end());
    // Two floats make one frame. Counting what the mixer returned lets a later update make up any
    // shortfall.
    frames_ += mixed.size() / 2;
}

// A move shows as a longer history; a capture as fewer pieces on the same board.
void AudioRecorder::NoteBoard(double at) {
    BoardManager* bm = BoardManager::instance.Get();
    if (bm == nullptr || !bm->board) {
        return;
    }
    const size_t moves = bm->history_t0.size() + bm->history_t1.size();
    int pieces = 0;
    for (const Tafl::TilePtr& tile : bm->GetTiles()) {
        pieces += tile && tile->piece ? 1 : 0;
    }
    if (moves < moves_ || moves == 0) {
        // A new match (or none yet): start counting afresh.
        moves_ = moves;
        // Resetting the piece count too keeps a new setup from reading as captures.
        pieces_ = pieces;
        return;
    }
    // A drop from 20 pieces to 18 adds two marks. The initial -1 can never exceed a real count, so
    // the first look adds none.
    if (pieces < pieces_) {
        for (int i = pieces; i < pieces_; ++i) {
            marks_.push_back({at, "capture"});
        }
    }
    while (moves_ < moves) {
        ++moves_;
        marks_.push_back({at, "move " + std::to_string(moves_)});
    }
    pieces_ = pieces;
}

std::string AudioRecorder::LabelsPath(const std::string& wav_path) {
    const std::string ext = ".wav";
    const bool has_ext = wav_path.size() >= ext.size() &&
                         wav_path.compare(wav_path.size() - ext.size(), ext.size(), ext) == 0;
    // "run.wav" and "run" both give "run.labels.txt". The match is case-sensitive, so "run.WAV"
    // keeps its ending.
    return (has_ext ? wav_path.substr(0, wav_path.size() - ext.size()) : wav_path) + ".labels.txt";
}

bool AudioRecorder::Save(const std::string& path, std::string* error) const {
    auto clip = engine::AudioClip::FromSamples("recording", samples_, 2, SampleRate());
    if (!clip) {
        // No frame ran: an empty recording is still a recording.
        clip = engine::AudioClip::FromSamples("recording", {0.0f, 0.0f}, 2, SampleRate());
    }
    if (!clip->SaveWav(path, error)) {
        return false;
    }
    const std::string labels = LabelsPath(path);
    std::ofstream out(labels, std::ios::trunc);
    for (const Mark& m : marks_) {
        char line[96];
        // Start and end are equal, making a point label. Only the times pass through the fixed
        // buffer, so a long text is not cut.
        std::snprintf(line, sizeof line, "%.3f\t%.3f\t", m.seconds, m.seconds);
        out << line << m.what << '\n';
    }
    // Closing flushes the stream, so a late write error shows in the test below. The WAV is
    // already on disk by then and stays there.
    out.close();
    if (!out) {
        if (error != nullptr) {
            *error = "cannot write " + labels;
        }
        return false;
    }
    return true;
}

AudioRecorder& StartAudioRecording(engine::Engine& engine, engine::HeadlessPlatform& platform) {
    GetGameSounds();
    auto& recorder = engine.GetScene().CreateObject("AudioRecorder").AddComponent<AudioRecorder>();
    recorder.platform = &platform;
    return recorder;
}
