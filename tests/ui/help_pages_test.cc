#include "ui/help_pages.h"

#include <gtest/gtest.h>
