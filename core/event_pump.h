// Lets the application handle what is waiting in its event queue (a click
// on Cancel, a repaint of the preview) from inside the long loops of the
// engine and the exports.
#pragma once

// Handles the pending events of the calling thread when an application
// object exists, at most once every few milliseconds: handling them after
// every record of a long report cost as much as printing a text object,
// and a person notices nothing under a frame's time.
void PumpEvents();
