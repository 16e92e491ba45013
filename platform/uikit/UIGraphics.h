#pragma once
// Image contexts for drawing UI: a stack per thread, each context top-left, y down, in points.
// Begin and End always pair up: a refused size pushes an empty entry, under which there is no
// current context and no picture, rather than letting End pop an outer context.
#include "platform/cg/CGContext.h"
#include "platform/uikit/UIImage.h"

// Not opaque, scale 1.
void UIGraphicsBeginImageContext(CGSize size);
// A scale of 0 takes the main screen's. The bitmap is the size in pixels rounded up.
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
// Not owned by the caller; nothing when there is none.
CGContextRef UIGraphicsGetCurrentContext();
// The current context's pixels as they are now, with its scale, orientation up (autoreleased).
UIImage* UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
