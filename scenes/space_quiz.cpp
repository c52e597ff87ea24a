/*
 * Asks one question over and over until the key is 4, then hands over to StrangerScene. A wrong
 * answer costs only a pause.
 */
#include "scenes/scenes.h"

namespace kvarbunya {

SceneOutcome SpaceQuiz(Toolkit& t) {
  for (;;) {
    t.ShowLines({
        "Итак, начнем. В каком году был совершен первый полет в космос (удачный, человеческий, да еще"_line,
        "чтобы космонавт вернулся живым)? Думайте быстрее: у вас 30 секунд."_line,
        "1. 1000 год до н.э."_line,
        "2. 2000 год любой эры"_line,
        "3. 1961 год до н.э."_line,
        "4. 1961 год н.э."_line,
    });
    // An unlisted key such as 9 loses exactly as 1 does; NoSuchOption is not used here.
    if (t.ReadChoice() == '4') return SceneOutcome::HandOver(SceneId::StrangerScene);
    t.ShowLines({
        "Вы проиграли. То ли звезды так встали, то ли провидение не хочет, чтобы вы узнали весь"_line,
        "сложный и запутанный сюжет этой игры, то ли просто сработало Проклятие Кварбуни. Страшно?"_line,
        "А мне вот нет. Попробуйте еще разок."_line,
    });
    t.Pause();
  }
}

}  // namespace kvarbunya
