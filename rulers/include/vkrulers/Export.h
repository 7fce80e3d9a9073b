// Marks what the rulers' library exports. It is built with hidden symbols, so
// that only the declarations carrying VKRULERS_API are part of its interface.
#pragma once

#define VKRULERS_API __attribute__((visibility("default")))
