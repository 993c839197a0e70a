// The reader of client messages: every field of its type and range, and nothing else.
#include <gtest/gtest.h>

#include "online/protocol.h"

namespace {

// One row of the table below. Both pointers are to string literals, so a row owns nothing and can
// be copied freely.
struct Case {
    const char* text;
    const char* code;  // nullptr: read
};

TEST(OnlineProtocol, EveryFieldIsChecked) {
    // Many refused rows spoil one field of a good message, so a failure points to one check.
    // Limits are tried from both sides: id 9007199254740991 (2^53 - 1) is read and
    // 9007199254740992 is not; pawn 3 is read and pawn 4 is not. A wrong "v" gives "version", but
    // a missing one gives "bad_message".
    const Case cases[] = {
        {R"({"t":"create","v":1,"id":1,"name":"Asha","avatar":"avatar_3"})", nullptr},
        {R"({"t":"join","v":1,"id":9007199254740991,"code":"K7MWQ2","name":"রবি","avatar":"avatar_0"})", nullptr},
        {R"({"t":"rejoin","v":1,"id":3,"code":"K7MWQ2","token":"0123456789abcdef0123456789abcdef","last_event":0})", nullptr},
        {R"({"t":"move","id":4,"pawn":3})", nullptr},
        {R"({"t":"ping","ts":5})", nullptr},
        {R"({"t":"create","v":2,"id":1,"name":"Asha","avatar":"avatar_3"})", "version"},
        {R"({"t":"create","id":1,"name":"Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":"Asha","avatar":"avatar_3","admin":true})", "bad_message"},
        {R"({"t":"create","v":1,"id":0,"name":"Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":9007199254740992,"name":"Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1.5,"name":"Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":"1","name":"Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":"","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":" Asha","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":"A\u0007b","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":"abcdefghijklmnopqrstu","avatar":"avatar_3"})", "bad_message"},
        {R"({"t":"create","v":1,"id":1,"name":"Asha","avatar":"avatar_10"})", "bad_message"},
        {R"({"t":"join","v":1,"id":1,"code":"K7MWQO","name":"Ravi","avatar":"avatar_0"})", "bad_message"},
        {R"({"t":"join","v":1,"id":1,"code":"k7mwq2","name":"Ravi","avatar":"avatar_0"})", "bad_message"},
        {R"({"t":"rejoin","v":1,"id":3,"code":"K7MWQ2","token":"0123456789ABCDEF0123456789abcdef","last_event":0})", "bad_message"},
        {R"({"t":"rejoin","v":1,"id":3,"code":"K7MWQ2","token":"0123456789abcdef0123456789abcdef","last_event":-1})", "bad_message"},
        {R"({"t":"move","id":4,"pawn":4})", "bad_message"},
        {R"({"t":"seat_computer","id":4,"seat":"purple","level":1})", "bad_message"},
        {R"({"t":"hand_over","id":4,"seat":"blue","level":0})", "bad_message"},
        {R"({"t":"emote","id":4,"emote":"you lose"})", "bad_message"},
        {R"({"t":"shout","id":4})", "bad_message"},
        {R"([1,2,3])", "bad_message"},
        {R"({"t":"roll","id":4)", "bad_message"},
    };
    // The checks are EXPECT, not ASSERT, so one bad row does not hide those after it; the text
    // printed with a failure tells which row it was.
    for (const Case& c : cases) {
        // Fresh for each row, so a code left by an earlier refusal cannot satisfy this one.
        online::ReadError error;
        const auto command = online::read_command(c.text, error);
        if (!c.code) {
            EXPECT_TRUE(command) << c.text << ": " << error.message;
        } else {
            EXPECT_FALSE(command) << c.text;
            // Being refused is not enough: a row turned down for another reason fails here.
            EXPECT_EQ(error.code, c.code) << c.text;
        }
    }
    online::ReadError error;
    // These spaces are not JSON either, yet the code must be "too_large" and not the "bad_message"
    // of broken text: length takes precedence over parsing.
    EXPECT_FALSE(online::read_command(std::string(1025, ' '), error));
    EXPECT_EQ(error.code, "too_large");
    // An error names the command it is about when the command's id could be read.
    EXPECT_FALSE(online::read_command(R"({"t":"move","id":12,"pawn":9})", error));
    // The spaces read before carried no id, so 12 can only come from this message, whose pawn 9 is
    // out of range.
    EXPECT_EQ(error.id, 12);
}

}  // namespace
