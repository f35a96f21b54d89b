#include "assets/DeskPictures.h"

#include "assets/Artwork.h"

namespace pool {

void LoadDeskPictures(Desk& target) {
    DeskPictures& p = target.pictures;
    p.background = artwork::Table();
    p.GreenDesk = p.background;
    p.deskcopy = p.background;
    p.Sonball = artwork::BallSheet();
    p.blackpicture = artwork::BallMask();
    p.Oldsonball = Surface(416, 26);
    p.Picture1 = artwork::StrengthBar(true);
    p.Picture3 = artwork::StrengthBar(false);
    p.Picture2 = p.Picture3;
    for (int d = 0; d < 10; ++d)
        p.Num[d] = artwork::Digit(d);
    for (int face = 0; face < 2; ++face) {
        const bool pressed = face == kFacePressed;
        p.H[face] = artwork::PrecisionButton('H', pressed);
        p.M[face] = artwork::PrecisionButton('M', pressed);
        p.L[face] = artwork::PrecisionButton('L', pressed);
    }
    p.CUR = artwork::PlacementCursor();
    p.PicCaption = artwork::CaptionPicture();
    p.PicBorder = artwork::BorderPicture();
    p.UserPicCaption = Surface(640, 48);
    p.UserPicBorder = Surface(70, 10);
}

} // namespace pool
