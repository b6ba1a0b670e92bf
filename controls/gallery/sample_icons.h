#pragma once
// Sample pictures for the gallery, drawn in code at any size.
#include <QPixmap>

namespace controls::gallery {

enum class Picture { Run, Reconnect, Key, Server, Log, Settings, Globe, Mail };

QPixmap DrawPicture(Picture picture, int side);

}  // namespace controls::gallery
