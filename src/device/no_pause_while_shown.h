#pragma once
// Sets the Android side library's own pause value: no pause while its screen lives,
// pause again once it is gone.
#include "engine/object.h"

namespace device {

class NoPauseWhileShown : public engine::Component {
public:
    const char* type_name() const override { return "PauseController2"; }
    void start() override;
    void destroy();
    void on_destroy() override { destroy(); }
};

}  // namespace device
