#pragma once
// Keeps a fill bar moving while its object is shown, so a wait on the
// network never looks like a frozen screen.
#include "engine/engine.h"

class BusyIndicator : public engine::Component {
public:
    static constexpr double kSweepSeconds = 1.2;

    explicit BusyIndicator(engine::Object* bar) : bar_(bar) {}
    const char* type_name() const override { return "BusyIndicator"; }
    void update() override;

private:
    engine::Object* bar_;
};
