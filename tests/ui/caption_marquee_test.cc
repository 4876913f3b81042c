#include "ui/caption_marquee.h"

#include <gtest/gtest.h>
