#pragma once
// Sets the Android side library's own pause value: no pause while its screen lives,
// pause again once it is gone.
namespace device {

class PauseController2 {
public:
    void start();
    void destroy();
};

}  // namespace device
