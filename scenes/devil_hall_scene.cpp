/*
 * Plays the devils' hall: a shout, an answer and a menu of three ways on. Asking the way hands
 * over to KulichkiScene at once, going home is left to NoWayHome, and following the heart leads to
 * CyberDemon, where HasBread decides between reaching that same scene and a restart offer.
 */
#include "scenes/no_way_home.h"
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

SceneOutcome CyberDemon(Toolkit& t);

}  // namespace

SceneOutcome DevilHallScene(Toolkit& t) {
  t.ShowLines({
      "- Простите великодушно, мне нужна Кварбуня! - крикнул Вася на весь зал."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Идите к Черту! - ответили Васе."_line,
      "1. Спросить дорогу до Черта, на Кулички"_line,
      "2. Идти по воле сердца"_line,
      "3. Плюнуть на все и пойти домой"_line,
  });
  // Every listed choice returns, so the loop turns only on an unlisted key.
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return SceneOutcome::HandOver(SceneId::KulichkiScene);
      case '2': return CyberDemon(t);
      case '3': return NoWayHome(t);
      default: t.NoSuchOption();
    }
  }
}

namespace {

// Two mirrored meetings: with the bread Vasya speaks first and the CyberDemon dies of
// hunger; without it the CyberDemon speaks first and Vasya becomes one of his kind.
SceneOutcome CyberDemon(Toolkit& t) {
  // Read once and kept const, so that the speakers in the mirrored lines and the ending chosen
  // below agree throughout the meeting.
  const bool with_bread = t.HasBread;
  t.ShowLines({
      "Вася пошел туда, куда звало сердце, и с разбегу наткнулся на КиберДемона."_line,
  });
  t.Pause();
  t.ShowLines({
      with_bread ? "- А вы ведь не местный, - заметил Вася."_line
                 : "- А вы ведь не местный, - заметил КиберДемон."_line,
  });
  t.Pause();
  t.ShowLines({
      with_bread ? "- Не местный, - согласился КиберДемон."_line : "- Не местный, - согласился Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "Они посмотрели друг на друга, и каждый понял: один из них - пришелец."_line,
  });
  t.Pause();
  t.ShowLines({
      with_bread ? "Но почему Вася наткнулся именно на КиберДемона?"_line
                 : "Но почему КиберДемон наткнулся именно на Васю?"_line,
  });
  t.Pause();
  // The versions part for good here. This branch returns, so everything after it may assume the
  // bread.
  if (!with_bread) {
    t.ShowLines({
        "КиберДемон поразмыслил над этим вопросом и от греха подальше превратил Васю в себе подобного."_line,
        "Вася благодарит вас за такую подлянку. Возвращайтесь и подумайте, что вы сделали не так."_line,
    });
    return t.OfferRestart();
  }
  t.ShowLines({
      "- Хлеб! - вскричал КиберДемон. - Я знаю, зачем ты пришел: убить меня этими булками, этими"_line,
      "аппетитными булками по 0,8 кг каждая! - простонал он и умер от голода."_line,
  });
  t.Pause();
  t.ShowLines({
      "Вася предусмотрительно отошел на безопасное расстояние и спросил дорогу до Черта на Куличках."_line,
      "Советую и вам убраться от КиберДемона подальше, пока он не ожил."_line,
  });
  t.Pause();
  // The same scene that choice '1' in the hall gives, so for a player with bread the meeting is a
  // detour. HasBread is still set on leaving.
  return SceneOutcome::HandOver(SceneId::KulichkiScene);
}

}  // namespace
}  // namespace kvarbunya
