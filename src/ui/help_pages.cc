#include "ui/help_pages.h"
