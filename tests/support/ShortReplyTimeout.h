// The reply time-out for tests that wait one out without being about its length: a silent
// instrument then costs a second instead of five, while a reply, a few dozen characters at
// 4800 baud, still comes well within it on a loaded machine.
#pragma once

constexpr int ShortReplyTimeoutMs = 1000;
