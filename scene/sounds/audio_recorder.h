#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Engine;
class HeadlessPlatform;
}  // namespace engine

// Records what the headless mixer plays, frame by frame, so a run with no audio device can be
// listened to afterwards. It also notes when moves and captures happen on the board, so the
// recording can be checked (or read in an audio editor) against the match.
//
// Each frame it mixes the frame's length of audio, so a sound started in a frame begins at
// that frame's time in the recording.
class AudioRecorder : public engine::Component {
  public:
    struct Mark {
        double seconds;    // from the start of the recording
        std::string what;  // "move 3", "capture"
    };

    // The platform must outlive the recorder.
    engine::HeadlessPlatform* platform = nullptr;

    const std::vector<float>& Samples() const { return samples_; }  // interleaved stereo
    int SampleRate() const;
    const std::vector<Mark>& Marks() const { return marks_; }

    // Writes the recording as 16-bit stereo WAV to `path`, and the marks beside it as an
    // audio editor's label track (`LabelsPath(path)`: start, end and text per line, tab
    // separated). False with a reason when a file cannot be written.
    bool Save(const std::string& path, std::string* error) const;
    static std::string LabelsPath(const std::string& wav_path);

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void NoteBoard(double at);

    std::vector<float> samples_;
    std::vector<Mark> marks_;
    double start_ = 0;
    size_t frames_ = 0;
    size_t moves_ = 0;
    int pieces_ = -1;
};

// For a program's headless run: a recorder of `platform`'s mix from the next frame on. Waits
// until every sound of the game is made, so the recording misses none.
AudioRecorder& StartAudioRecording(engine::Engine& engine, engine::HeadlessPlatform& platform);
