// The one type that WebView2.h takes from the Windows SDK's EventToken.h,
// which MinGW-w64 does not ship: an event subscription's token.
#pragma once
#ifndef __eventtoken_h__
#define __eventtoken_h__
typedef struct EventRegistrationToken {
  __int64 value;
} EventRegistrationToken;
#endif
