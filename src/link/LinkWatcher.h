// What the serial layer tells the program around it: a wait the user should see, and the end of
// an opening (the activity that opened the port is over).
#pragma once

class LinkWatcher {
public:
    virtual ~LinkWatcher() = default;

    virtual void WaitBegins() = 0;
    virtual void WaitEnds() = 0;
    virtual void PortClosed() = 0;
};
