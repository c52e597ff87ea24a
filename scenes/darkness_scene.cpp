/*
 * Plays the scene in the dark as passages that print their lines through the Toolkit, read a key
 * where there is a menu, and return the outcome of whatever that key leads to. DarknessScene holds
 * the main menu; the passages behind it sit in the unnamed namespace and call one another
 * directly. They share t.HasBread, which picks an opening line, decides whether option 5 is
 * offered and changes where option 1 leads. A path ends either in OfferRestart or in HandOver,
 * which names the scene to play next.
 */
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

// The scene's passages after the main menu, defined below in the order of the story.
SceneOutcome DayWithBread(Toolkit& t);
SceneOutcome Poisoned(Toolkit& t);
SceneOutcome Wandering(Toolkit& t);
SceneOutcome Cauldron(Toolkit& t);
SceneOutcome LureTheBeast(Toolkit& t);

}  // namespace

// Stands between two openings of the same unnamed namespace: it needs external linkage to be
// called from other files, and the declarations above let it use passages that are defined after
// it.
SceneOutcome DarknessScene(Toolkit& t) {
  t.ShowLines({
      "Вася очнулся в кромешной темноте. Незнакомец исчез, да и в гляделки играть было не с кем: темнота"_line,
      "таращилась на него со всех сторон сразу, а за фальстарт ее не оштрафуешь."_line,
      t.HasBread ? "В руках были только 5 булок хлеба и Кварбуня."_line
                 : "В руках была только Кварбуня."_line,
  });
  t.Pause();
  t.ShowLines({
      "Где-то справа раздался рык. Второй раз за игру спрашиваю вас: что делать будем?"_line,
      "1. Сидеть на месте"_line,
      "2. Идти на рык"_line,
      "3. Идти в другую сторону, только бы подальше отсюда"_line,
      "4. Прыгать на месте"_line,
  });
  // Option 5 depends on the bread, so it goes out in a second call after the fixed lines. This
  // test and the one at case '5' must agree, or the menu would show an option that the switch
  // refuses.
  if (t.HasBread) {
    t.ShowLines({
        "5. Подманить рычащего с помощью хлебушка"_line,
    });
  }
  // Only a return leaves this loop, so nothing has to follow it. An unlisted key drops out of the
  // switch and is read again, without the menu being printed anew from here.
  for (;;) {
    switch (t.ReadChoice()) {
      // One key, two roads: with bread Vasya lasts the day and gets another menu, without it the
      // passage ends in the restart offer.
      case '1': return t.HasBread ? DayWithBread(t) : Poisoned(t);
      case '2': return SceneOutcome::HandOver(SceneId::MonsterScene);
      case '3': return Wandering(t);
      case '4': return Cauldron(t);
      case '5':
        // Without bread, key 5 is answered like an unlisted one. The break keeps it from falling
        // into default, which would call NoSuchOption twice.
        if (t.HasBread) return LureTheBeast(t);
        t.NoSuchOption();
        break;
      default: t.NoSuchOption();
    }
  }
}

namespace {

SceneOutcome DayWithBread(Toolkit& t) {
  t.ShowLines({
      "Целые сутки Вася просидел на одном месте, налегая на хлеб и запивая его водичкой, капавшей сверху."_line,
      "Посидеть еще или уже пойти?"_line,
      "1. Идти"_line,
      "2. Сидеть"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      // Joins the road of the main menu's option 3: with bread, keys 1, 1, 3 run DayWithBread,
      // then Wandering, then its third ending.
      case '1': return Wandering(t);
      case '2':
        t.ShowLines({
            "Вы с Васей сидели и сидели, пока он не умер с голоду. Эх, жалко парня."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

// The breadless counterpart of DayWithBread; it has no menu, so no loop and no key of its own.
SceneOutcome Poisoned(Toolkit& t) {
  t.ShowLines({
      "Весь день Вася просидел на месте, жуя неизвестно что и ловя ртом капли воды с потолка, пока"_line,
      "оттуда не потек яд. Вася отравился, а вы проиграли."_line,
  });
  return t.OfferRestart();
}

// Reached from the main menu and after the day in one place; both print the same.
SceneOutcome Wandering(Toolkit& t) {
  t.ShowLines({
      "Долго бродил Вася в темноте, пока во что-то не влип. После тщетных попыток освободиться он понял,"_line,
      "что надо действовать. А как именно - решайте сами: после долгого сидения на одном месте Вася"_line,
      "растерял всякую охоту думать своей головой."_line,
      "1. Звать на помощь"_line,
      "2. Ждать конца света"_line,
      "3. Тупо липнуть"_line,
  });
  // The listed keys differ only in their text: each ends in OfferRestart, so no road leads from
  // here to another scene.
  for (;;) {
    switch (t.ReadChoice()) {
      case '1':
        t.ShowLines({
            "На помощь подоспели людоеды и съели Васю."_line,
            "Пока его переваривают, у вас есть целый час. Советую бежать."_line,
        });
        return t.OfferRestart();
      case '2':
        t.ShowLines({
            "Конец света наступил как-то сразу. Вася, видя, что выбираться больше некуда, устроился поудобнее"_line,
            "и прилип окончательно. До свидания! С вами была игра «Кварбуня»."_line,
        });
        return t.OfferRestart();
      case '3':
        t.ShowLines({
            "Вася лип, лип, да и умер с голоду."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

SceneOutcome Cauldron(Toolkit& t) {
  t.ShowLines({
      "Пол под Васей провалился, и бедняга рухнул прямо в большой пустой котел, по счастью ничего не сломав."_line,
      "Отсюда надо выбираться. Но как?"_line,
      "1. Использовать Кварбуню"_line,
      "2. Позвать на помощь"_line,
      "3. Ждать"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      case '1':
        // The second line breaks off on "пока не" and is never finished: the devils' hall
        // opens with Vasya's own shout, as if it cut the sentence short.
        t.ShowLines({
            "Кварбуня отлично ходит по стенам, так что Вася легко взобрался на край котла и увидел рядом лестницу."_line,
            "Спустившись по ней, он немного поплутал по коридорам, пока не"_line,
        });
        // Goes without a Pause, which would put a wait between the broken-off sentence and the
        // shout that cuts it.
        return SceneOutcome::HandOver(SceneId::DevilHallScene);
      case '2':
        t.ShowLines({
            "На крики сбежались черти, влепили Васе крупный штраф за порчу казенного имущества и отобрали"_line,
            "все вещи и деньги. Голый и нищий, он скитался по подземным коридорам, пока не стал сгорбленным,"_line,
            "синим и квакающим. Вот что бывает, когда надеешься на других."_line,
        });
        return t.OfferRestart();
      case '3':
        t.ShowLines({
            "В котел хлынула лава, и Вася сварился. Нехорошо получилось."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

SceneOutcome LureTheBeast(Toolkit& t) {
  // t is a reference, so the change outlasts this scene. KulichkiScene reads the flag for its
  // option 2 and again in Riches; left true, Katya would be fed loaves the beast has already
  // eaten.
  t.HasBread = false;
  t.ShowLines({
      "На запах вкусненького и Васино «цып-цып-цып» из тьмы веков вышел огромный зверь и разом схрумкал"_line,
      "весь хлеб. Воды поблизости не нашлось, и зверь тут же помер от жажды."_line,
      "Так что путь на четвертый уровень свободен."_line,
  });
  // Holds the passage on view before ImpsScene starts printing its own lines.
  t.Pause();
  return SceneOutcome::HandOver(SceneId::ImpsScene);
}

}  // namespace
}  // namespace kvarbunya
