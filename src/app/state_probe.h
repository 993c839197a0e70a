#pragma once
// A hidden aid of the windowed program for tests that drive the real window
// from outside (LUDO_DUMP_FILE=path): the state dump is written to `path`
// whenever the loaded scenes change, a few times a second besides, and as the
// program is paused and resumed (the window hidden and shown again), with
// "hidden" beside the dump's own keys. Each write goes to a temporary file
// first and is renamed over the old one, so a reader never sees half a dump.
#include <string>
#include <vector>

#include "engine/engine.h"

class StateProbe : public engine::Component {
public:
    static constexpr double kInterval = 0.2;

    explicit StateProbe(std::string path) : path_(std::move(path)) {}
    const char* type_name() const override { return "StateProbe"; }
    void update() override;
    void on_application_quit() override { write(); }
    void on_application_pause(bool) override { write(); }

private:
    void write();
    std::string path_;
    std::vector<std::string> scenes_;
    double last_write_ = -1;
};
