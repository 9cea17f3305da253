/*
 * Runs FcInit() on a thread of its own; a build without fontconfig gets an empty thread, which has
 * nothing to join.
 */
#include "shell/fontconfigwarmup.h"

#ifdef QUILLORY_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

std::jthread warmUpFontConfiguration()
{
#ifdef QUILLORY_HAS_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}
