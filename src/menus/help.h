#pragma once
// The help overlay over the home screen: the how-to-play video and a mail to
// the makers of the game.
#include "engine/engine.h"

class Help : public engine::Component {
public:
    const char* type_name() const override { return "Help"; }
    void how_to_play();
    void send_mail();
    void close();
};
