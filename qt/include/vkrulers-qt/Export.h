// The symbols libvkrulers-qt exports; everything else stays inside it.
#pragma once

#define VKRULERS_QT_API __attribute__((visibility("default")))
