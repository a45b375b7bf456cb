#pragma once
// kvhost container PROGID [--server LIB] [--design] [--size WxH] [--resize WxH]
//                         [--click X,Y] [--png FILE] [--window]
// Embeds a registered control in a window of its own as its client and
// in-place site, follows resizes, answers the ambient user mode (a designer
// with --design) and prints the control's events.
int ContainerDemo(int argc, char** argv);
