#pragma once
// Turning pictures onto a fresh canvas, for rendering the user's framing of a photo.
#include "platform/uikit/UIImage.h"

float DegreesToRadians(float degrees);
float RadiansToDegrees(float radians);

// The picture's stored bitmap, centred and turned clockwise as seen on screen for a positive
// angle, on a transparent canvas just large enough for the turned picture (scale 1,
// orientation up). The picture's own orientation code is not applied. Autoreleased.
UIImage* imageRotatedByDegrees(UIImage* image, CGFloat degrees);
// The same turn given in radians; the angle goes through degrees on the way.
UIImage* imageRotatedByRadians(UIImage* image, CGFloat radians);
