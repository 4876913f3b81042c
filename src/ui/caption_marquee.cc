#include "ui/caption_marquee.h"
