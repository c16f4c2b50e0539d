// The page around the game: the layouts (the whole picture, or its parts rearranged for a
// narrow screen), the pointer, a text field for typing, keys that belong to the page, full
// screen, the hall of fame and the player's settings and keys kept in localStorage, the
// address (#seed=N, #daily, #replay=..., a playback's turn shown beside the picture),
// the state after Exit (a link to the last game, the best games of this browser to watch
// again), the board of the day online and the offline copy.
'use strict';

(function () {
  var screenWidth = 640;
  var screenHeight = 480;
  var storageKey = 'skrandel.hof';
  var replaysKey = 'skrandel.replays';
  var bestKept = 10;
  var saveDir = '/save';
  var hofPath = saveDir + '/skran.hof';
  var replaysDir = saveDir + '/replays';

  var canvas = document.getElementById('canvas');
  var partsBox = document.getElementById('parts');
  var typing = document.getElementById('typing');
  var typingHint = document.getElementById('typing-hint');
  var fullButton = document.getElementById('full');
  var ended = document.getElementById('ended');
  var again = document.getElementById('again');
  var dailyButton = document.getElementById('daily');
  var copyLink = document.getElementById('copy-link');
  var copied = document.getElementById('copied');
  var bestGames = document.getElementById('best-games');
  var problem = document.getElementById('problem');
  var cardText = document.getElementById('card-text');
  var running = false;

  // --- the whole picture: whole multiples of 640 x 480 where they fit, a sharp scale between -
  // Whole multiples are counted in device pixels, so a picture at 2x is exactly 2x on screen.
  function pictureScale(viewWidth, viewHeight, pixelRatio) {
    var fit = Math.min(viewWidth * pixelRatio / screenWidth, viewHeight * pixelRatio / screenHeight);
    var whole = Math.round(fit);
    if (whole >= 1 && Math.abs(fit - whole) * screenWidth < 1) return whole;
    return fit;
  }

  function fitWhole() {
    var ratio = window.devicePixelRatio || 1;
    var scale = pictureScale(window.innerWidth, window.innerHeight, ratio);
    canvas.style.width = (screenWidth * scale / ratio) + 'px';
    canvas.style.height = (screenHeight * scale / ratio) + 'px';
    // Measuring the buttons forces a layout: until they show, there is nothing to measure.
    if (!pageCompleted) return;
    fullButton.classList.remove('over-picture');  // measured as it would show
    var button = fullButton.getBoundingClientRect();
    var marginRight = (window.innerWidth - screenWidth * scale / ratio) / 2;
    var marginTop = (window.innerHeight - screenHeight * scale / ratio) / 2;
    var clear = marginRight >= button.width + 6 || marginTop >= button.height + 6;
    fullButton.classList.toggle('over-picture', !clear);
    dailyButton.classList.toggle('over-picture', !clear);
  }

  // --- the parts: the board as wide as the screen, below it status, buttons and pad -----------
  // Their places in the game's picture, bevels included.
  var pictureParts = {
    board: { x: 6, y: 6, width: 484, height: 468 },
    status: { x: 502, y: 6, width: 128, height: 60 },
    title: { x: 502, y: 66, width: 128, height: 61 },
    buttons: { x: 502, y: 127, width: 128, height: 207 },
    pad: { x: 502, y: 342, width: 128, height: 132 },
  };
  var partGap = 6;  // CSS pixels between parts

  // A narrow window (portrait, or too narrow for the picture at 1x) shows the parts.
  function wantsParts(viewWidth, viewHeight) {
    return viewHeight > viewWidth || viewWidth < screenWidth;
  }

  // Where each part goes, in CSS pixels: the board across the top; below it status and
  // buttons on the left, the pad on the right, under the thumb.
  function partsLayout(viewWidth, viewHeight) {
    var board = pictureParts.board;
    var boardScale = Math.min(viewWidth / board.width, viewHeight * 0.6 / board.height);
    var boardHeight = board.height * boardScale;
    var below = viewHeight - boardHeight - 2 * partGap;
    var column = (viewWidth - 3 * partGap) / 2;
    var left = pictureParts.status.height + pictureParts.buttons.height;
    var panelScale = Math.min(column / pictureParts.buttons.width,
      (below - partGap) / left, below / pictureParts.pad.height);
    var boardLeft = (viewWidth - board.width * boardScale) / 2;
    var top = boardHeight + partGap;
    return {
      board: { left: boardLeft, top: 0, scale: boardScale },
      status: { left: partGap, top: top, scale: panelScale },
      buttons: { left: partGap, top: top + pictureParts.status.height * panelScale + partGap,
                 scale: panelScale },
      title: { left: viewWidth - partGap - pictureParts.title.width * panelScale, top: top,
               scale: panelScale },
      pad: { left: viewWidth - partGap - pictureParts.pad.width * panelScale,
             top: viewHeight - partGap - pictureParts.pad.height * panelScale, scale: panelScale },
    };
  }

  var partCanvases = null;  // made when the parts are first shown

  function makePartCanvases() {
    partCanvases = {};
    Object.keys(pictureParts).forEach(function (name) {
      var part = pictureParts[name];
      var copy = document.createElement('canvas');
      copy.width = part.width;
      copy.height = part.height;
      copy.dataset.part = name;
      copy.dataset.x = part.x;
      copy.dataset.y = part.y;
      partsBox.appendChild(copy);
      partCanvases[name] = copy;
    });
  }

  function placeParts() {
    if (!partCanvases) makePartCanvases();
    var layout = partsLayout(window.innerWidth, window.innerHeight);
    // The keyboard's label takes the free place between the title and the pad.
    var title = layout.title;
    typingHint.style.left = (title.left + pictureParts.title.width * title.scale / 2) + 'px';
    typingHint.style.top = (title.top + (pictureParts.title.height + 10) * title.scale) + 'px';
    typingHint.style.bottom = 'auto';
    Object.keys(layout).forEach(function (name) {
      var place = layout[name];
      var copy = partCanvases[name];
      copy.style.left = place.left + 'px';
      copy.style.top = place.top + 'px';
      copy.style.width = (pictureParts[name].width * place.scale) + 'px';
      copy.style.height = (pictureParts[name].height * place.scale) + 'px';
    });
  }

  // The page's buttons go where no part is: under the game's buttons, or above the pad below
  // the keyboard's label; where neither has room they are not shown (over a part they would
  // take its taps).
  var typingHintRoom = 44;  // CSS pixels kept for the keyboard's label

  function freePlaces(layout) {
    var buttons = layout.buttons;
    var title = layout.title;
    var padTop = layout.pad.top;
    return [
      { left: partGap, top: buttons.top + pictureParts.buttons.height * buttons.scale + partGap,
        right: layout.pad.left - partGap, bottom: window.innerHeight - partGap },
      { left: title.left, right: window.innerWidth - partGap, bottom: padTop - partGap,
        top: title.top + (pictureParts.title.height + 10) * title.scale + typingHintRoom },
    ];
  }

  // Both in a row, or one above the other, at the foot of the place; null where they do not fit.
  function buttonsIn(place, sizes) {
    var width = place.right - place.left;
    var height = place.bottom - place.top;
    var rowWidth = sizes[0].width + partGap + sizes[1].width;
    var rowHeight = Math.max(sizes[0].height, sizes[1].height);
    if (rowWidth <= width && rowHeight <= height) {
      return [{ left: place.left, top: place.bottom - sizes[0].height },
              { left: place.left + sizes[0].width + partGap, top: place.bottom - sizes[1].height }];
    }
    var columnHeight = sizes[0].height + partGap + sizes[1].height;
    if (Math.max(sizes[0].width, sizes[1].width) <= width && columnHeight <= height) {
      return [{ left: place.left, top: place.bottom - columnHeight },
              { left: place.left, top: place.bottom - sizes[1].height }];
    }
    return null;
  }

  function placePageButtons(layout) {
    var pageButtons = [fullButton, dailyButton];
    pageButtons.forEach(function (button) {
      button.removeAttribute('style');
      button.classList.remove('over-picture');
    });
    var sizes = pageButtons.map(function (button) { return button.getBoundingClientRect(); });
    var places = freePlaces(layout);
    var spots = null;
    for (var i = 0; i < places.length && !spots; ++i) spots = buttonsIn(places[i], sizes);
    pageButtons.forEach(function (button, index) {
      if (!spots) {
        button.classList.add('over-picture');
        return;
      }
      button.style.left = spots[index].left + 'px';
      button.style.top = spots[index].top + 'px';
      button.style.right = 'auto';
    });
  }

  function copyParts() {
    // Nothing drawn yet, or the program's end took the picture's size: the copies keep the last.
    if (!frameSeen || canvas.width === 0 || canvas.height === 0) return;
    Object.keys(partCanvases).forEach(function (name) {
      var part = pictureParts[name];
      partCanvases[name].getContext('2d', { alpha: false })
        .drawImage(canvas, part.x, part.y, part.width, part.height, 0, 0, part.width, part.height);
    });
  }

  var showingParts = false;
  var copyPending = false;
  var frameSeen = false;

  // Once the first frame is painted: the page's own buttons, and the offline copy.
  var pageCompleted = false;
  function pageAfterFirstFrame() {
    if (pageCompleted) return;
    pageCompleted = true;
    watchButtons();
    watchLeaving();
    fullButton.hidden = false;
    dailyButton.hidden = false;
    fitPage();  // with the buttons' size
    keepOffline();
    startBoard();
  }

  // The host puts a frame on the canvas: the parts follow at the next frame of the page.
  function frameShown() {
    if (!frameSeen) {
      frameSeen = true;
      // The game reads input only from now on; it is the page's from the first frame shown.
      watchInput();
      requestAnimationFrame(function () { setTimeout(pageAfterFirstFrame, 0); });
    }
    if (!showingParts || copyPending) return;
    copyPending = true;
    requestAnimationFrame(function () {
      copyPending = false;
      copyParts();
    });
  }

  function fitPage() {
    showingParts = wantsParts(window.innerWidth, window.innerHeight);
    document.body.classList.toggle('parts', showingParts);
    partsBox.hidden = !showingParts;
    typingHint.removeAttribute('style');
    fullButton.removeAttribute('style');
    dailyButton.removeAttribute('style');
    if (showingParts) {
      placeParts();
      copyParts();
      if (pageCompleted) placePageButtons(partsLayout(window.innerWidth, window.innerHeight));
    } else {
      fitWhole();
    }
    if (cardWords !== null) showCardWords();
    if (pageCompleted) placeBoardBox();
    placeReplayLine();
  }

  // --- a card's words, laid out by the page where the picture's would be too small ----------
  // The game's letters are 8 picture pixels wide: below this many CSS pixels a picture pixel
  // they are smaller than 12 CSS pixels.
  var readableScale = 1.5;
  var cardFontPx = { largest: 15, smallest: 12 };
  var cardWords = null;  // the open card's, or null

  // Where the words go, in CSS pixels, and the scale the picture is shown at: everything above
  // the pad (the parts), or all left of the panel (the whole picture). The card closes at a
  // tap on any part, so the words may lie over more than the board.
  function cardWordsPlace() {
    if (showingParts) {
      var board = partCanvases.board.getBoundingClientRect();
      var pad = partCanvases.pad.getBoundingClientRect();
      return { left: 0, top: 0, width: window.innerWidth, height: pad.top - partGap,
               scale: board.width / pictureParts.board.width };
    }
    var whole = canvas.getBoundingClientRect();
    var scale = whole.width / screenWidth;
    return { left: 0, top: 0, width: whole.left + pictureParts.status.x * scale,
             height: window.innerHeight, scale: scale };
  }

  function wordsFit() {
    return cardText.scrollHeight <= cardText.clientHeight && cardText.scrollWidth <= cardText.clientWidth;
  }

  // As large as fits, never below the smallest; where even that does not fit, the picture's
  // own letters stay.
  function fitCardWords() {
    for (var size = cardFontPx.largest; size >= cardFontPx.smallest; --size) {
      cardText.style.fontSize = size + 'px';
      if (wordsFit()) return true;
    }
    return false;
  }

  function showCardWords() {
    var place = cardWords !== null && (!showingParts || partCanvases) ? cardWordsPlace() : null;
    var shown = place !== null && place.scale < readableScale;
    if (shown) {
      cardText.hidden = false;
      cardText.style.left = place.left + 'px';
      cardText.style.top = place.top + 'px';
      cardText.style.width = place.width + 'px';
      cardText.style.height = place.height + 'px';
      shown = fitCardWords();
    }
    cardText.hidden = !shown;
    // The page's buttons would lie under the words, unseen.
    document.body.classList.toggle('card-words', shown);
  }

  // A card that reads a typed answer lists each answer as its key, two spaces and what it does:
  // those lines are buttons that type the key, for a phone without a keyboard.
  var answerLine = /^([A-Za-z0-9]) {2}\S/;
  var cardAnswersTyped = false;

  function answerButton(line) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = line;
    button.addEventListener('click', function () {
      queueText(line.charAt(0).toLowerCase());
      canvas.focus({ preventScroll: true });
    });
    return button;
  }

  function cardShown(words) {
    var typedOnly = cardWords !== null && words !== null && sameCardShape(cardWords, words);
    cardWords = words;
    if (typedOnly) {
      updateCardCells(words);  // a name typed in: the rest is not read out again
    } else {
      layOutCardWords(words);
    }
    showCardWords();
  }

  function layOutCardWords(words) {
    cardText.textContent = '';
    if (words === null) return;
    var lines = words.split('\n');
    var title = document.createElement('h2');
    title.textContent = lines[0];
    cardText.appendChild(title);
    appendCardBody(cardText, lines.slice(1));
  }

  // A card's answers become buttons while the game reads them as typed.
  function answersTyped(open) {
    if (cardAnswersTyped === open) return;
    cardAnswersTyped = open;
    var hasAnswers = cardWords !== null && cardWords.split('\n').slice(1).some(function (line) {
      return !isTableRow(line) && answerLine.test(line);
    });
    if (!hasAnswers) return;
    layOutCardWords(cardWords);
    showCardWords();
  }

  // The game's words after the title: a line holding tabs is a table's row, its cells between
  // them; a run of such rows is one table, headed by its first. Other lines are plain text. A
  // caret mark stands where typed text goes.
  var cellBreak = '\t';
  var typingCaret = '\u2038';
  var isTableRow = function (line) { return line.indexOf(cellBreak) >= 0; };

  function appendCardBody(parent, lines) {
    var start = 0;
    while (start < lines.length) {
      var end = start;
      var table = isTableRow(lines[start]);
      while (end < lines.length && isTableRow(lines[end]) === table) ++end;
      var run = lines.slice(start, end);
      if (table) {
        parent.appendChild(cardTable(run));
      } else {
        appendCardText(parent, run);
      }
      start = end;
    }
  }

  // Plain lines, a typed answer's as its button.
  function appendCardText(parent, lines) {
    var text = [];
    var flushText = function () {
      if (text.length > 0) parent.appendChild(document.createTextNode(text.join('\n')));
      text = [];
    };
    lines.forEach(function (line) {
      if (cardAnswersTyped && answerLine.test(line)) {
        flushText();
        parent.appendChild(answerButton(line));
      } else {
        text.push(line);
      }
    });
    flushText();
  }

  function cardTable(rows) {
    var table = document.createElement('table');
    var head = table.appendChild(document.createElement('thead'));
    var body = table.appendChild(document.createElement('tbody'));
    rows.forEach(function (row, index) {
      var line = (index === 0 ? head : body).appendChild(document.createElement('tr'));
      row.split(cellBreak).forEach(function (text) {
        var cell = line.appendChild(document.createElement(index === 0 ? 'th' : 'td'));
        if (index === 0) cell.scope = 'col';
        fillCardCell(cell, text);
      });
    });
    return table;
  }

  // The caret is shown, not read: the cell reads as what was typed.
  function fillCardCell(cell, text) {
    cell.dataset.text = text;
    cell.textContent = '';
    var at = text.indexOf(typingCaret);
    cell.classList.toggle('typing', at >= 0);
    if (at < 0) {
      cell.textContent = text;
      return;
    }
    cell.appendChild(document.createTextNode(text.slice(0, at)));
    var caret = cell.appendChild(document.createElement('span'));
    caret.className = 'caret';
    caret.setAttribute('aria-hidden', 'true');
    cell.appendChild(document.createTextNode(text.slice(at + typingCaret.length)));
  }

  // The same lines but for table cells, each row as many cells.
  function sameCardShape(before, after) {
    var a = before.split('\n');
    var b = after.split('\n');
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) {
      if (isTableRow(a[i]) !== isTableRow(b[i])) return false;
      if (!isTableRow(a[i]) && a[i] !== b[i]) return false;
      if (isTableRow(a[i]) && a[i].split(cellBreak).length !== b[i].split(cellBreak).length) return false;
    }
    return true;
  }

  function updateCardCells(words) {
    var rows = words.split('\n').filter(isTableRow);
    var shown = cardText.querySelectorAll('tr');
    rows.forEach(function (row, r) {
      var cells = shown[r].children;
      row.split(cellBreak).forEach(function (text, c) {
        if (cells[c].dataset.text !== text) fillCardCell(cells[c], text);
      });
    });
  }

  // --- the pointer: mouse, pen and touch, mapped to the picture's own pixels -----------------
  var pointerMove = 0;
  var pointerDown = 1;
  var pointerUp = 2;
  var boardSquares = { left: 14, top: 14, right: 482, bottom: 464 };
  // On the board a press is a click (one step) unless it stays this long, when it holds the
  // button (walking, a step a turn): a finger rests far longer than a turn lasts, and so does
  // a mouse button, however quick the click.
  var boardHoldMs = 300;

  function sendPointer(kind, point, button) {
    if (!running || !Module._skrandel_pointer) return;
    Module._skrandel_pointer(kind, point.x, point.y, button || 0);
  }

  // The picture point under a client point, through the element it was shown by.
  function pictureFromElement(element, clientX, clientY) {
    var rect = element.getBoundingClientRect();
    var area = element === canvas ? { x: 0, y: 0, width: screenWidth, height: screenHeight }
      : pictureParts[element.dataset.part];
    var x = area.x + Math.floor((clientX - rect.left) * area.width / rect.width);
    var y = area.y + Math.floor((clientY - rect.top) * area.height / rect.height);
    return {
      x: Math.min(Math.max(x, area.x), area.x + area.width - 1),
      y: Math.min(Math.max(y, area.y), area.y + area.height - 1),
    };
  }

  function shownElementAt(target, clientX, clientY) {
    if (!showingParts) return target === canvas || target.id === 'stage' ? canvas : null;
    var found = null;
    Object.keys(partCanvases).forEach(function (name) {
      var rect = partCanvases[name].getBoundingClientRect();
      if (clientX >= rect.left && clientX < rect.right && clientY >= rect.top &&
          clientY < rect.bottom) found = partCanvases[name];
    });
    return found;
  }

  function onBoard(point) {
    return point.x >= boardSquares.left && point.x < boardSquares.right &&
      point.y >= boardSquares.top && point.y < boardSquares.bottom;
  }

  // The press being followed: the element it began on maps it until it ends.
  var press = null;

  function endBoardHold() {
    if (press && press.holdTimer) clearTimeout(press.holdTimer);
  }

  function onPointerDown(event) {
    if (event.pointerType === 'touch') touchSeen = true;
    if (boardOwns(event.target) || cardText.contains(event.target)) return;
    if (!event.isPrimary || press) return;
    var element = shownElementAt(event.target, event.clientX, event.clientY);
    if (!element) return;
    event.preventDefault();
    canvas.focus({ preventScroll: true });
    var point = pictureFromElement(element, event.clientX, event.clientY);
    press = { id: event.pointerId, element: element, button: event.button, point: point,
              held: true, holdTimer: 0 };
    try {
      event.target.setPointerCapture(event.pointerId);
    } catch (error) {
      // Capture is a comfort: the release still comes to the page.
    }
    sendPointer(pointerMove, point);
    sendPointer(pointerDown, point, press.button);
    if (onBoard(point)) {
      // Released at the page's next frame, by when the game has read the press.
      var tap = press;
      requestAnimationFrame(function () {
        if (press !== tap || !tap.held) return;
        tap.held = false;
        sendPointer(pointerUp, tap.point, tap.button);
        tap.holdTimer = setTimeout(function () {
          if (press !== tap) return;
          tap.held = true;
          sendPointer(pointerDown, tap.point, tap.button);
        }, boardHoldMs);
      });
    }
  }

  function onPointerMove(event) {
    if (press && event.pointerId === press.id) {
      press.point = pictureFromElement(press.element, event.clientX, event.clientY);
      sendPointer(pointerMove, press.point);
      return;
    }
    if (press || event.pointerType === 'touch') return;
    var element = shownElementAt(event.target, event.clientX, event.clientY);
    if (element) sendPointer(pointerMove, pictureFromElement(element, event.clientX, event.clientY));
  }

  function onPointerEnd(event) {
    if (!press || event.pointerId !== press.id) return;
    if (event.type !== 'pointercancel') {
      press.point = pictureFromElement(press.element, event.clientX, event.clientY);
      sendPointer(pointerMove, press.point);
    }
    releasePress();
  }

  // The press ends where it was last seen: the game gets the release it is owed.
  function releasePress() {
    endBoardHold();
    if (press.held) sendPointer(pointerUp, press.point, press.button);
    press = null;
  }

  // The game takes the pointer from the page alone: the mouse and touch events that SDL would
  // map through the canvas's own box stop here, before they reach it.
  function keepFromSdl(event) {
    if (event.target === canvas || partsBox.contains(event.target) || event.type === 'mouseup') {
      event.stopPropagation();
    }
  }

  function watchPointer() {
    var surface = document.body;
    surface.addEventListener('pointerdown', onPointerDown);
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointerup', onPointerEnd);
    window.addEventListener('pointercancel', onPointerEnd);
    ['mousedown', 'mouseup', 'mousemove', 'mouseenter', 'mouseleave', 'wheel', 'touchstart',
     'touchend', 'touchmove', 'touchcancel'].forEach(function (type) {
      window.addEventListener(type, keepFromSdl, { capture: true, passive: false });
    });
  }

  // --- typing without a keyboard: a text field while the game reads a line -------------------
  // What the field gets goes to the game as keys: text (also what an input method composed),
  // Backspace and Enter. The field keeps one character, so that Backspace has one to take; the
  // game's own cursor is where the player looks, so the field's caret is kept at its end.
  var typingRest = ' ';
  var composing = false;

  function queueTyped(entry) {
    Module.skrandelTyped.push(entry);
    if (Module.skrandelWake) Module.skrandelWake();
  }

  // The game takes at most 63 bytes of UTF-8 an entry: as many characters always fit.
  var charactersPerEntry = 15;

  function queueText(text) {
    var characters = Array.from(text);
    for (var i = 0; i < characters.length; i += charactersPerEntry) {
      queueTyped(characters.slice(i, i + charactersPerEntry).join(''));
    }
  }

  function caretToEnd() {
    var end = typing.value.length;
    if (typing.selectionStart !== end || typing.selectionEnd !== end) typing.setSelectionRange(end, end);
  }

  function resetTyping() {
    typing.value = typingRest;
    caretToEnd();
  }

  function keepCaretAtEnd() {
    if (!composing && document.activeElement === typing) caretToEnd();
  }

  // The field against the kept character, from both ends: text put anywhere in it (also over
  // the kept character) is typed text; the kept character taken alone is a Backspace.
  function takeTyping() {
    var value = typing.value;
    var head = 0;
    while (head < value.length && head < typingRest.length && value[head] === typingRest[head]) ++head;
    var tail = 0;
    while (tail < value.length - head && tail < typingRest.length - head &&
           value[value.length - 1 - tail] === typingRest[typingRest.length - 1 - tail]) {
      ++tail;
    }
    var inserted = value.slice(head, value.length - tail);
    var removed = typingRest.length - head - tail;
    if (inserted.length > 0) {
      queueText(inserted);
    } else if (removed > 0) {
      queueTyped('\b');
    }
    resetTyping();
  }

  function onTypingInput(event) {
    if (event.isComposing || composing) return;  // the text comes whole once composed
    takeTyping();
  }

  // Keys that type into the field belong to it: the game hears them through its text. The
  // others (Escape, the cursor keys, Shift) go on to the game as keys.
  var fieldKeys = { Backspace: 1, Enter: 1, Unidentified: 1, Process: 1, Dead: 1 };

  function onTypingKey(event) {
    if (event.key.length > 1 && !fieldKeys[event.key]) {
      if (event.type === 'keydown') event.preventDefault();  // the field's caret stays put
      return;
    }
    event.stopPropagation();
    if (event.type === 'keydown') keepCaretAtEnd();  // before the key edits the field
    if (event.type === 'keydown' && event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      queueTyped('\r');
    }
  }

  var touchSeen = false;

  // Focus alone opens no keyboard outside a touch of the player's: where touch is the way in,
  // a label offers one.
  function textEntry(open) {
    answersTyped(open);
    if (open) watchTyping();
    typing.hidden = !open;
    typingHint.hidden = !open || !touchSeen;
    if (open) {
      composing = false;
      resetTyping();
      typing.focus({ preventScroll: true });
    } else {
      typing.blur();
      if (running) canvas.focus({ preventScroll: true });
    }
    showBoardGame();  // with the name just typed in the hall of fame
  }

  var typingWatched = false;
  function watchTyping() {
    if (typingWatched) return;
    typingWatched = true;
    typing.addEventListener('input', onTypingInput);
    typing.addEventListener('compositionstart', function () { composing = true; });
    typing.addEventListener('compositionend', function () {
      composing = false;
      takeTyping();
    });
    document.addEventListener('selectionchange', keepCaretAtEnd);
    typing.addEventListener('keydown', onTypingKey);
    typing.addEventListener('keypress', onTypingKey);
    typing.addEventListener('keyup', onTypingKey);
  }

  // --- the hall of fame: the game's file in memory, a copy in localStorage ------------------
  function encode(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }

  function decode(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // A replay in an address: base64url, no padding.
  function toBase64Url(bytes) {
    return encode(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    return decode(text.replace(/-/g, '+').replace(/_/g, '/'));
  }

  // --- the address: a chosen seed, the board of the day, or a game to watch -----------------
  var hash = location.hash.replace(/^#/, '');
  var replayInAddress = /^replay=([A-Za-z0-9_-]+)$/.exec(hash);
  var playingBack = replayInAddress !== null;

  function addressArguments() {
    if (hash === 'daily') return ['--daily'];
    var seed = /^seed=(\d{1,5})$/.exec(hash);
    if (seed) return ['--seed', seed[1]];  // one out of range: the program plays an ordinary game
    if (playingBack) return ['--replay', playbackPath()];
    return [];
  }

  function addressWithout() { return location.href.split('#')[0]; }

  // The program names the game it plays back by its file: the file is named by the game's
  // level and score.
  function playbackPath() {
    var figures = null;
    try {
      figures = replayFigures(fromBase64Url(replayInAddress[1]));
    } catch (error) {
      figures = null;  // the program says what is wrong with it
    }
    return figures ? '/game_L' + figures.level + '_S' + figures.score + '.skr' : '/replay.skr';
  }

  function prepareReplay(fs) {
    if (!playingBack) return;
    var path = playbackPath();
    try {
      fs.writeFile(path, fromBase64Url(replayInAddress[1]));
    } catch (error) {
      fs.writeFile(path, new Uint8Array(0));  // the program says what is wrong with it
    }
  }

  // --- a playback says what it shows: the program's title, also as a line beside the picture --
  // The line goes where it covers no part of the picture and none of the page's buttons, and
  // takes no taps; where there is no such place the page's title alone tells.
  var replayLine = document.getElementById('replay-line');
  var programTitlePrefix = 'Skrandel - ';

  function titleShown(title) {
    document.title = title;
    if (!playingBack) return;
    var words = title.indexOf(programTitlePrefix) === 0 ? title.slice(programTitlePrefix.length) : title;
    replayLine.textContent = words.charAt(0).toUpperCase() + words.slice(1);
    replayLine.hidden = false;
    placeReplayLine();  // a longer text may take another line
  }

  function replayLineEnded() { replayLine.hidden = true; }

  function rectsMeet(a, b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  // The free places of the page: the margins around the whole picture, or those among the parts.
  function replayLinePlaces() {
    if (showingParts) return freePlaces(partsLayout(window.innerWidth, window.innerHeight));
    var shown = canvas.getBoundingClientRect();
    var width = window.innerWidth;
    var height = window.innerHeight;
    return [
      { left: 0, right: width, top: shown.bottom, bottom: height },
      { left: 0, right: width, top: 0, bottom: shown.top },
      { left: 0, right: shown.left, top: 0, bottom: height },
      { left: shown.right, right: width, top: 0, bottom: height },
    ];
  }

  function shownButtons() {
    return [fullButton, dailyButton, boardBox].map(function (element) {
      return element.getBoundingClientRect();
    }).filter(function (rect) { return rect.width > 0 && rect.height > 0; });
  }

  // At the top or the foot of the first place where it fits clear of the buttons.
  function placeReplayLine() {
    if (replayLine.hidden) return;
    replayLine.classList.remove('over-picture');
    var buttons = shownButtons();
    var places = replayLinePlaces();
    for (var i = 0; i < places.length; ++i) {
      var place = places[i];
      if (place.right - place.left <= 0 || place.bottom - place.top <= 0) continue;
      replayLine.style.left = place.left + 'px';
      replayLine.style.width = (place.right - place.left) + 'px';
      var height = replayLine.offsetHeight;
      var tops = [place.top, place.bottom - height];
      for (var j = 0; j < tops.length; ++j) {
        var spot = { left: place.left, right: place.right, top: tops[j], bottom: tops[j] + height };
        if (spot.bottom > place.bottom || spot.top < place.top) continue;
        if (buttons.some(function (button) { return rectsMeet(button, spot); })) continue;
        replayLine.style.top = spot.top + 'px';
        return;
      }
    }
    replayLine.classList.add('over-picture');
  }

  // --- the games of this browser ------------------------------------------------------------
  // Finished replays are named <date>_<time>-<random>_L<level>_S<score>.skr, so the names sort
  // by time; a game that scored is <...>_unsaved.skr only until the table has counted it.
  var finishedName = /_L(\d+)_S(-?\d+)(-\d+)?\.skr$/;

  // A game in which no turn was played (a new game begun, then left) is no game to watch.
  var replayTrailerBytes = 17;
  var replayHeaderBytes = 18;

  function turnsPlayed(bytes) {
    if (bytes.length < replayHeaderBytes + replayTrailerBytes ||
        String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'SKRR') return 0;
    var at = bytes.length - replayTrailerBytes + 9;
    return (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24) >>> 0;
  }

  // This session's finished games with turns played, oldest first.
  function finishedGames(fs) {
    var names;
    try {
      names = fs.readdir(replaysDir).filter(function (name) { return finishedName.test(name); }).sort();
    } catch (error) {
      return [];
    }
    var games = [];
    names.forEach(function (name) {
      var figures = finishedName.exec(name);
      try {
        var bytes = fs.readFile(replaysDir + '/' + name);
        if (turnsPlayed(bytes) === 0) return;
        games.push({ name: name, level: Number(figures[1]), score: Number(figures[2]),
                     data: toBase64Url(bytes) });
      } catch (error) {
        // Unreadable: left out.
      }
    });
    return games;
  }

  function storedGameSound(game) {
    if (!game || typeof game !== 'object' || typeof game.name !== 'string' ||
        !finishedName.test(game.name) || !Number.isInteger(game.level) ||
        !Number.isInteger(game.score) || typeof game.data !== 'string' ||
        !/^[A-Za-z0-9_-]+$/.test(game.data)) return false;
    try {
      return turnsPlayed(fromBase64Url(game.data)) > 0;
    } catch (error) {
      return false;
    }
  }

  // Damaged entries (another version's, or storage edited by hand) are dropped, the rest kept.
  function storedBest() {
    try {
      var list = JSON.parse(localStorage.getItem(replaysKey) || '[]');
      return Array.isArray(list) ? list.filter(storedGameSound) : [];
    } catch (error) {
      return [];
    }
  }

  // The best games by score, this session's among them.
  function keepBest(games) {
    var best = storedBest();
    games.forEach(function (game) {
      if (!best.some(function (kept) { return kept.name === game.name; })) best.push(game);
    });
    best.sort(function (a, b) { return b.score - a.score; });
    best = best.slice(0, bestKept);
    try {
      localStorage.setItem(replaysKey, JSON.stringify(best));
    } catch (error) {
      // Storage refused: the list lives as long as the page.
    }
    return best;
  }

  function watch(data) {
    location.hash = 'replay=' + data;
    location.reload();
  }

  // Other tabs keep the same list: it is read, merged and written as one step under a lock
  // of its own, and offered once written (busy till then).
  function offerGames() {
    var fs = Module.FS;
    var games = fs && !playingBack ? finishedGames(fs) : [];
    // The last game played, not the one begun after it and left.
    if (games.length > 0) {
      copyLink.dataset.link = addressWithout() + '#replay=' + games[games.length - 1].data;
      copyLink.hidden = false;
    }
    bestGames.setAttribute('aria-busy', 'true');
    underLock(replaysKey, function () {
      showBestGames(fs && !playingBack ? keepBest(games) : storedBest());
    });
  }

  function showBestGames(best) {
    best.forEach(function (game) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Level ' + game.level + ', score ' + game.score;
      button.addEventListener('click', function () { watch(game.data); });
      bestGames.appendChild(button);
    });
    bestGames.hidden = best.length === 0;
    bestGames.removeAttribute('aria-busy');
  }

  // Every tab of the site shares the stored table. A tab stores the storage's table with its
  // own games since it last stored or read it folded in (the desktop's merge, in the program),
  // as one step under a lock of the site's; another tab's table is taken into the game's file
  // as it is stored, so that the game's next save merges from it too.
  var hofBytes = 846;
  var hofLockName = 'skrandel.hof';
  var exited = false;  // from then on no other tab's table is taken in
  var hofBase = new Uint8Array(hofBytes);  // what the storage held when this tab last met it

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The stored table, or null when there is none or it is not a whole table.
  function storedTable() {
    try {
      var text = localStorage.getItem(storageKey);
      var bytes = text ? decode(text) : null;
      return bytes && bytes.length === hofBytes ? bytes : null;
    } catch (error) {
      return null;  // storage refused, or not base64
    }
  }

  function gameTable(fs) {
    try {
      var bytes = fs.readFile(hofPath);
      return bytes.length === hofBytes ? bytes : null;
    } catch (error) {
      return null;  // no file yet
    }
  }

  function mergedTable(stored, mine) {
    var buffer = Module._skrandel_merge_buffer();
    var heap = Module.HEAPU8;
    heap.set(stored || new Uint8Array(hofBytes), buffer);
    heap.set(hofBase, buffer + hofBytes);
    heap.set(mine, buffer + 2 * hofBytes);
    Module._skrandel_merge_hall_of_fame();
    return heap.slice(buffer + 3 * hofBytes, buffer + 4 * hofBytes);
  }

  // The game's file gets what the merge added: its next save then merges from that.
  function putInGame(fs, mine, merged) {
    if (sameBytes(mine, merged)) return;
    try {
      fs.writeFile(hofPath, merged);
    } catch (error) {
      // The game keeps its own; the next store merges again.
    }
  }

  function storeHallOfFame() {
    var fs = Module.FS;
    var mine = fs ? gameTable(fs) : null;
    if (!mine || sameBytes(mine, hofBase)) return;  // nothing of this tab's to store
    var merged = mergedTable(storedTable(), mine);
    try {
      localStorage.setItem(storageKey, encode(merged));
    } catch (error) {
      return;  // storage refused (private mode, full): the game plays on without it
    }
    hofBase = merged;
    putInGame(fs, mine, merged);
  }

  function underLock(name, step) {
    if (!navigator.locks) {
      step();
      return;
    }
    navigator.locks.request(name, function () { step(); }).catch(function () {
      step();  // (a document that may not lock)
    });
  }

  function underHofLock(step) { underLock(hofLockName, step); }

  function saveHallOfFame() {
    var fs = Module.FS;
    var mine = fs ? gameTable(fs) : null;
    if (mine && !sameBytes(mine, hofBase)) underHofLock(storeHallOfFame);
  }

  // A page being left may not see its lock granted: what it has left to store goes at once.
  function saveBeforeLeaving() {
    storeHallOfFame();
    storeLeftGame();
  }

  // Another tab stored its table: this tab's games since it last met the storage go on top.
  function takeInStoredHallOfFame() {
    var fs = Module.FS;
    if (!fs || exited || !running) return;
    var stored = storedTable();
    var mine = gameTable(fs);
    if (!stored || !mine) return;
    var merged = mergedTable(stored, mine);
    hofBase = stored;
    putInGame(fs, mine, merged);
  }

  function watchOtherTabs() {
    window.addEventListener('storage', function (event) {
      if (event.key === storageKey) underHofLock(takeInStoredHallOfFame);
    });
  }

  // The browser's storage takes milliseconds to open the first time: it is read while the page
  // waits for the program (and here, if the program came first).
  var storedHallOfFame;  // undefined until read
  function readStoredHallOfFame() {
    if (storedHallOfFame !== undefined) return storedHallOfFame;
    try {
      storedHallOfFame = localStorage.getItem(storageKey);
    } catch (error) {
      storedHallOfFame = null;  // storage refused (private mode): the game starts a new one
    }
    return storedHallOfFame;
  }

  function loadHallOfFame(fs) {
    try {
      var stored = readStoredHallOfFame();
      if (!stored) return;
      var bytes = decode(stored);
      fs.writeFile(hofPath, bytes);
      if (bytes.length === hofBytes) hofBase = bytes;
    } catch (error) {
      // A damaged or missing copy: the game starts a new hall of fame.
    }
  }

  // The game writes a new file under a private name and moves it into place, and later writes
  // it in place: any write in the folder is copied out once the program yields.
  var savePending = false;
  function watchWrites(fs) {
    var write = fs.write;
    fs.write = function (stream) {
      var result = write.apply(this, arguments);
      if (stream && stream.path && isUnfinishedPath(stream.path)) leftGames.path = stream.path;
      if (stream && stream.path && stream.path.indexOf(saveDir + '/') === 0 && !savePending) {
        savePending = true;
        setTimeout(function () {
          savePending = false;
          saveHallOfFame();
          storeLeftGame();
        }, 0);
      }
      return result;
    };
    var rename = fs.rename;
    fs.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      leftGameEnded(from);
      // A new game's file is made under a private name and moved to its unfinished one.
      if (isUnfinishedPath(to)) leftGames.path = String(to);
      if (String(to).indexOf(replaysDir + '/') === 0 && finishedName.test(to)) {
        setTimeout(function () { boardGameFinished(to); }, 0);
      }
      return result;
    };
  }

  function prepareFiles() {
    var fs = Module.FS;
    fs.mkdir(saveDir);
    Module.ENV.CDTMP = saveDir;
    loadHallOfFame(fs);
    watchWrites(fs);
    prepareConfig(fs);
    prepareReplay(fs);
    prepareLeftGames(fs);
  }

  // --- a game left unfinished: kept in this browser, continued at its next start -----------
  // The game writes its replay as it plays, as <stamp>-<random>_unfinished.skr until it ends;
  // its bytes go to localStorage as they are written. Each tab keeps its game under a key of
  // its own and holds a lock of that name for as long as it plays, so a stored game whose
  // lock is free is one whose tab is gone (or has ended). Before the program starts a tab
  // takes the newest such game into its own key and its files, and the program offers it.
  var leftKeyPrefix = 'skrandel.left.';
  var unfinishedName = /^[A-Za-z0-9_-]{1,100}_unfinished\.skr$/;
  var replayMaxBytes = 1 << 20;
  var replayCutShort = 0;
  var leftGames = {
    key: null,  // this tab's, while its lock is held
    keeps: false,  // storage and locks work: a left game waits for the next start
    taken: null,  // { name, bytes }: the game of a tab that is gone, for the program to offer
    path: null,  // the file of the game being recorded
    letGo: null,  // ends this tab's hold on its lock
    known: false,  // all this is settled
  };

  var crcTable = null;
  function crc32(bytes, count) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var entry = n;
        for (var bit = 0; bit < 8; ++bit) entry = entry & 1 ? 0xEDB88320 ^ (entry >>> 1) : entry >>> 1;
        crcTable[n] = entry >>> 0;
      }
    }
    var crc = 0xFFFFFFFF;
    for (var i = 0; i < count; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  function readU32(bytes, at) {
    return (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24) >>> 0;
  }

  // A stored game as the program would take it (a whole replay, cut short with turns played),
  // or an error that says what is wrong with it.
  function soundLeftGame(text) {
    var game = JSON.parse(text);
    if (!game || typeof game.name !== 'string' || !unfinishedName.test(game.name) ||
        typeof game.data !== 'string') throw new Error('not a stored game');
    var bytes = decode(game.data);
    if (bytes.length > replayMaxBytes || turnsPlayed(bytes) === 0 || bytes[4] !== 1) {
      throw new Error('not a replay with turns played');
    }
    if (crc32(bytes, bytes.length - 4) !== readU32(bytes, bytes.length - 4)) {
      throw new Error('its checksum does not match');
    }
    if (bytes[bytes.length - replayTrailerBytes] !== replayCutShort) throw new Error('a game that ended');
    return { name: game.name, bytes: bytes };
  }

  function storedLeftGameName(key) {
    try {
      var name = JSON.parse(localStorage.getItem(key)).name;
      return typeof name === 'string' ? name : '';
    } catch (error) {
      return '';
    }
  }

  // The stored games of other tabs, the newest first (names sort by time).
  function otherLeftGames() {
    var found = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      if (key && key.indexOf(leftKeyPrefix) === 0 && key !== leftGames.key) {
        found.push({ key: key, name: storedLeftGameName(key) });
      }
    }
    found.sort(function (a, b) { return a.name < b.name ? 1 : a.name > b.name ? -1 : 0; });
    return found.map(function (game) { return game.key; });
  }

  // Under that game's lock, free only when its tab is gone: a damaged game is dropped, the first
  // sound one moved to this tab's key. Games after it wait for later starts.
  function takeLeftGame(key) {
    return navigator.locks.request(key, { ifAvailable: true }, function (lock) {
      if (!lock) return;  // its tab plays on
      var text = localStorage.getItem(key);
      if (text === null) return;  // another tab took it meanwhile
      var game;
      try {
        game = soundLeftGame(text);
      } catch (error) {
        console.warn('Skrandel: an unfinished game kept in this browser is damaged (' +
          error.message + '): it is dropped.');
        localStorage.removeItem(key);
        return;
      }
      if (leftGames.taken) return;
      localStorage.setItem(leftGames.key, text);
      localStorage.removeItem(key);
      leftGames.taken = game;
    }).catch(function () {
      // Storage refused meanwhile: the game stays where it was.
    });
  }

  function randomTabName() {
    var words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return words[0].toString(36) + words[1].toString(36);
  }

  // This tab's lock, held until letGo is called (or the tab is gone).
  function holdOwnLock(key) {
    return new Promise(function (held) {
      navigator.locks.request(key, function () {
        held(true);
        return new Promise(function (letGo) { leftGames.letGo = letGo; });
      }).catch(function () { held(false); });
    });
  }

  function storageUsable() {
    try {
      return typeof localStorage.length === 'number';
    } catch (error) {
      return false;  // (private mode, or storage switched off)
    }
  }

  // Settled before the program starts; a playback records nothing, so it takes nothing. The
  // storage takes milliseconds to open the first time: it is looked at once the page's script
  // has run, while the program loads.
  function findLeftGames() {
    if (playingBack || !navigator.locks || !window.crypto || !storageUsable()) {
      return Promise.resolve();
    }
    var key = leftKeyPrefix + randomTabName();
    return holdOwnLock(key).then(function (held) {
      if (!held) return undefined;
      leftGames.key = key;
      leftGames.keeps = true;
      return otherLeftGames().reduce(function (before, other) {
        return before.then(function () { return takeLeftGame(other); });
      }, Promise.resolve());
    }).catch(function () {
      // Storage refused: no game is taken.
    });
  }

  var leftGamesKnown = null;
  function lookForLeftGames() {
    if (!leftGamesKnown) {
      leftGamesKnown = findLeftGames().then(function () { leftGames.known = true; });
    }
    return leftGamesKnown;
  }

  function putTakenGame(fs) {
    var taken = leftGames.taken;
    if (!taken) return;
    try {
      try {
        fs.mkdir(replaysDir);
      } catch (error) {
        // There already.
      }
      fs.writeFile(replaysDir + '/' + taken.name, taken.bytes);
    } catch (error) {
      // The program starts a new game; the stored one stays under this tab's key.
    }
  }

  // The program starts once the games left are known, with the one taken among its files.
  function prepareLeftGames(fs) {
    if (leftGames.known) {
      putTakenGame(fs);
      return;
    }
    Module.addRunDependency('skrandel-left-games');
    lookForLeftGames().then(function () {
      putTakenGame(fs);
      Module.removeRunDependency('skrandel-left-games');
    });
  }

  function isUnfinishedPath(path) {
    var name = String(path);
    return name.indexOf(replaysDir + '/') === 0 && unfinishedName.test(name.slice(replaysDir.length + 1));
  }

  // The game being recorded, under this tab's key as its file now is.
  function storeLeftGame() {
    if (!leftGames.keeps || !leftGames.path || !Module.FS) return;
    var bytes;
    try {
      bytes = Module.FS.readFile(leftGames.path);
    } catch (error) {
      return;  // renamed meanwhile: the game ended
    }
    var name = leftGames.path.slice(replaysDir.length + 1);
    try {
      localStorage.setItem(leftGames.key, JSON.stringify({ name: name, data: encode(bytes) }));
    } catch (error) {
      // Storage refused (full): the game plays on, kept as far as it was stored.
    }
  }

  function forgetLeftGame() {
    if (!leftGames.keeps) return;
    try {
      localStorage.removeItem(leftGames.key);
    } catch (error) {
      // Storage refused: a later start finds the game over or drops it.
    }
  }

  // The game's file was renamed away from its unfinished name: the game is over.
  function leftGameEnded(from) {
    if (String(from) !== leftGames.path) return;
    leftGames.path = null;
    forgetLeftGame();
  }

  // The program's end: the game it left is stored as it is (or nothing when none was left),
  // and the lock let go, so that the next tab to start takes it.
  function handOverLeftGame() {
    if (!leftGames.keeps) return;
    var left = false;
    try {
      left = leftGames.path !== null && Module.FS.analyzePath(leftGames.path).exists;
    } catch (error) {
      left = false;
    }
    if (left) {
      storeLeftGame();
    } else {
      forgetLeftGame();
    }
    leftGames.keeps = false;
    if (leftGames.letGo) leftGames.letGo();
  }

  // --- the player's settings and keys: the program's config folder, a copy in localStorage --
  // The program reads settings.txt and keys.txt there as it starts, and writes settings.txt
  // whole (beside it, then moved into place) as Quiet changes, at its end when a setting
  // changed, and at once when it found the file damaged. Each file is stored as its text under
  // a key of its own as the program moves it into place: a tab closed at any moment has stored
  // what it changed. Each store is a whole file in one step, and a program that changed
  // nothing writes nothing: a second tab needs no lock to leave the first one's change alone.
  var configDir = '/config';
  var configFiles = ['settings.txt', 'keys.txt'];
  var configKeyPrefix = 'skrandel.config.';

  function configStorageKey(name) { return configKeyPrefix + name; }

  function loadConfig(fs) {
    fs.mkdir(configDir);
    configFiles.forEach(function (name) {
      var text = null;
      try {
        text = localStorage.getItem(configStorageKey(name));
      } catch (error) {
        text = null;  // storage refused: the program starts with its defaults
      }
      if (text !== null) fs.writeFile(configDir + '/' + name, text);
    });
  }

  function storeConfigFile(fs, name) {
    var text;
    try {
      text = fs.readFile(configDir + '/' + name, { encoding: 'utf8' });
    } catch (error) {
      return;  // not there
    }
    try {
      localStorage.setItem(configStorageKey(name), text);
    } catch (error) {
      // Storage refused (private mode, full): the setting lasts as long as the page.
    }
  }

  function watchConfigWrites(fs) {
    var rename = fs.rename;
    fs.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      var name = String(to).slice(configDir.length + 1);
      if (String(to).indexOf(configDir + '/') === 0 && configFiles.indexOf(name) >= 0) {
        storeConfigFile(fs, name);
      }
      return result;
    };
  }

  function prepareConfig(fs) {
    loadConfig(fs);
    watchConfigWrites(fs);
  }

  // --- the board of the day online: a finished game sent, the day's ranking ----------------
  // The server is the site's own origin unless the site was built with another address. A game
  // the player chose to send waits in localStorage until the server has answered for it; a
  // retry sends the same bytes, which the server answers as the game it already has.
  var boardPlayersKey = 'skrandel.board.players';  // lower-case name: { name, token }
  var boardOutboxKey = 'skrandel.board.outbox';  // [{ data, name, board }], oldest first
  var boardSentKey = 'skrandel.board.sent';  // [{ id, board, rank, level, score, data }]
  var boardSeenKey = 'skrandel.board.seen';  // this site has answered as a board once
  var boardSentKept = 50;
  var boardRowsShown = 50;
  var boardBoxNarrowest = 160;  // CSS pixels beside the picture
  var serviceUnavailable = 503;
  var replayHeaderBytes = 18;
  var replayTrailerBytes = 17;
  var replayFlagDaily = 2;
  var replayEndOver = 1;
  var hofNameBytes = 31;  // the first section's last name, as typed in the hall of fame
  var dayMs = 86400 * 1000;
  var dailySeedMultiplier = 2654435761;  // the board of the day's seed, as the rules draw it
  // Code page 437 from 0x80 on: the hall of fame keeps its names in the ROM font's bytes.
  var cp437High = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  var boardBox = document.getElementById('board-box');
  var boardGame = document.getElementById('board-game');
  var boardNameRow = document.getElementById('board-name-row');
  var boardName = document.getElementById('board-name');
  var boardSend = document.getElementById('board-send');
  var boardOpen = document.getElementById('board-open');
  var boardStatus = document.getElementById('board-status');
  var boardView = document.getElementById('board-view');
  var boardTitle = document.getElementById('board-title');
  var boardRows = document.getElementById('board-rows');
  var boardNote = document.getElementById('board-note');
  var boardProblem = document.getElementById('board-problem');
  var boardEarlier = document.getElementById('board-earlier');
  var boardLater = document.getElementById('board-later');

  function boardAddress() {
    var meta = document.querySelector('meta[name="skrandel-board-server"]');
    var address = meta ? meta.content.trim() : '';
    if (!address && /^https?:$/.test(location.protocol)) address = location.origin;
    return address.replace(/\/+$/, '');
  }
  var boardBase = boardAddress();
  var boardAvailable = false;  // the server answered, now or on an earlier visit
  var boardOffered = null;  // the last finished daily game of this visit: { data, figures }
  var boardShownDate = '';

  function boardApi(path) { return boardBase + '/api/v1' + path; }

  function readStoredJson(key, isWanted, fallback) {
    try {
      var value = JSON.parse(localStorage.getItem(key));
      return isWanted(value) ? value : fallback;
    } catch (error) {
      return fallback;
    }
  }

  function storeJson(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch (error) {
      return false;  // storage refused: what it held stays as it was
    }
  }

  var isList = Array.isArray;
  function isRecord(value) { return value !== null && typeof value === 'object' && !isList(value); }

  function boardOutbox() { return readStoredJson(boardOutboxKey, isList, []); }
  function boardSent() { return readStoredJson(boardSentKey, isList, []); }
  function boardPlayers() { return readStoredJson(boardPlayersKey, isRecord, {}); }

  function utcDate(ms) { return new Date(ms).toISOString().slice(0, 10); }
  function todayUtc() { return utcDate(Date.now()); }
  function shiftDate(date, days) { return utcDate(Date.parse(date + 'T00:00:00Z') + days * dayMs); }
  // A board takes games until the end of the next day; then its replays may be watched.
  function boardClosed(date) { return Date.now() >= Date.parse(date + 'T00:00:00Z') + 2 * dayMs; }

  // What the header and trailer of a replay say (the server plays the rest).
  function replayFigures(bytes) {
    if (bytes.length < replayHeaderBytes + replayTrailerBytes) return null;
    if (String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'SKRR') return null;
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var trailer = bytes.length - replayTrailerBytes;
    var startedMs = Number(view.getBigInt64(10, true)) * 1000;
    return {
      daily: (bytes[5] & replayFlagDaily) !== 0,
      board: dailyBoardOf(view.getUint32(6, true), startedMs),
      over: bytes[trailer] === replayEndOver,
      level: view.getUint32(trailer + 1, true),
      score: view.getInt32(trailer + 5, true),
    };
  }

  // The board of the day of a seed: its start's date, or the date before for a game begun just
  // before midnight that read its start just after.
  function dailySeedOfDay(day) {
    var mixed = Math.imul(day, dailySeedMultiplier) >>> 0;
    mixed = (mixed ^ (mixed >>> 16)) >>> 0;
    return 1 + mixed % 65535;
  }

  function dailyBoardOf(seed, startedMs) {
    var day = Math.floor(startedMs / dayMs);
    var late = seed !== dailySeedOfDay(day) && seed === dailySeedOfDay(day - 1);
    return utcDate((late ? day - 1 : day) * dayMs);
  }

  function fromCp437(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length && bytes[i] !== 0; ++i) {
      text += bytes[i] < 0x80 ? String.fromCharCode(bytes[i]) : cp437High[bytes[i] - 0x80];
    }
    return text;
  }

  // The name last typed in the hall of fame: the game's file, or its copy once the game ended.
  function hallOfFameName() {
    var bytes = null;
    try {
      bytes = Module.FS ? Module.FS.readFile(hofPath) : null;
    } catch (error) {
      bytes = null;  // no file yet
    }
    if (!bytes) {
      try {
        var stored = localStorage.getItem(storageKey);
        bytes = stored ? decode(stored) : null;
      } catch (error) {
        bytes = null;
      }
    }
    return bytes ? fromCp437(bytes.subarray(0, hofNameBytes)).trim() : '';
  }

  function boardKnows(data) {
    var same = function (game) { return game.data === data; };
    return boardOutbox().some(same) || boardSent().some(same);
  }

  // The game renames a replay once the game has ended: a daily game that ended as the hall of
  // fame ranks one may go to the board.
  function boardGameFinished(path) {
    var bytes;
    try {
      bytes = Module.FS.readFile(path);
    } catch (error) {
      return;
    }
    var figures = replayFigures(bytes);
    if (!figures || !figures.daily || !figures.over) return;
    var data = toBase64Url(bytes);
    if (boardKnows(data)) return;
    boardOffered = { data: data, figures: figures };
    boardStatus.textContent = '';  // it told of the game before
    showBoardGame();
  }

  function showBoardGame() {
    var offered = boardOffered;
    boardGame.hidden = !offered;
    // A name the board refused keeps the button: the games waiting go under the one typed.
    boardSend.hidden = !offered && !(boardNameRow.classList.contains('asked') && boardOutbox().length > 0);
    if (offered) {
      var figures = offered.figures;
      var board = figures.board === todayUtc() ? 'today\'s board' : 'the board of ' + figures.board;
      boardGame.textContent = 'Level ' + figures.level + ', score ' + figures.score + ': your game on ' +
        board + '.';
      var name = hallOfFameName();
      // The hall of fame's name, unless the player typed one here that it lacks or the board refused.
      if (name && !boardNameRow.classList.contains('asked')) boardName.value = name;
      boardNameRow.hidden = name !== '' && !boardNameRow.classList.contains('asked');
    }
    placeBoardBox();
  }

  // During a game the box shows only where it leaves the picture clear; after the game it is
  // part of the page's own end.
  function placeBoardBox() {
    // A phone's keyboard opened for the name resizes the page: the box stays while it is used.
    if (running && !boardBox.hidden && boardBox.contains(document.activeElement)) return;
    var wanted = boardAvailable && (!running || boardOffered !== null || boardStatus.textContent !== '');
    boardBox.hidden = !wanted;
    boardBox.classList.remove('over-picture', 'compact');
    boardBox.removeAttribute('style');
    if (boardTookButtonsPlace) giveButtonsTheirPlace();
    if (!wanted || !running) return;
    if (!typing.hidden) {
      boardBox.classList.add('over-picture');  // the name being typed comes first
    } else if (showingParts) {
      placeBoardBoxAmongParts();
    } else {
      // Beside the picture, as wide as the margin there allows.
      var margin = canvas.getBoundingClientRect().left - 2 * partGap;
      boardBox.style.width = margin + 'px';
      boardBox.classList.toggle('over-picture', margin < boardBoxNarrowest);
    }
  }

  // Between the title and the pad: above the page's own buttons where it fits, else in their
  // place while it shows (a game waits to be sent; they are there again after).
  var boardTookButtonsPlace = false;
  function placeBoardBoxAmongParts() {
    var layout = partsLayout(window.innerWidth, window.innerHeight);
    var top = layout.title.top + pictureParts.title.height * layout.title.scale + partGap;
    boardBox.style.left = layout.title.left + 'px';
    boardBox.style.top = top + 'px';
    boardBox.style.width = (pictureParts.title.width * layout.title.scale) + 'px';
    boardBox.classList.add('compact');  // the board's own button waits for the game's end
    var padTop = layout.pad.top - partGap;
    var bottom = padTop;
    [fullButton, dailyButton].forEach(function (button) {
      var shown = button.getBoundingClientRect();  // none while hidden
      if (shown.height > 0 && shown.right > layout.title.left && shown.top >= top) {
        bottom = Math.min(bottom, shown.top - partGap);
      }
    });
    var height = boardBox.offsetHeight;
    if (top + height > bottom && top + height <= padTop) {
      fullButton.classList.add('over-picture');
      dailyButton.classList.add('over-picture');
      boardTookButtonsPlace = true;
      bottom = padTop;
    }
    boardBox.classList.toggle('over-picture', top + height > bottom);
  }

  function giveButtonsTheirPlace() {
    boardTookButtonsPlace = false;
    if (showingParts && pageCompleted) placePageButtons(partsLayout(window.innerWidth, window.innerHeight));
  }

  function setBoardStatus(text) {
    boardStatus.textContent = text;
    placeBoardBox();
  }

  // --- sending: the outbox, oldest first, one game at a time --------------------------------
  function sendOffered() {
    var offered = boardOffered;
    if (!offered) return;
    var name = boardName.value.trim() || hallOfFameName();
    if (!name) {
      askBoardName('Type the name to show on the board.');
      return;
    }
    var outbox = boardOutbox();
    if (!boardKnows(offered.data)) {
      outbox.push({ data: offered.data, name: name, board: offered.figures.board });
    }
    // Nothing waits unless it is stored: without storage the offer stays for another try.
    if (storeJson(boardOutboxKey, outbox)) {
      boardOffered = null;
      showBoardGame();
    }
    flushBoardOutbox(outbox);
  }

  function askBoardName(why) {
    boardNameRow.classList.add('asked');
    boardNameRow.hidden = false;
    boardSend.hidden = false;
    setBoardStatus(why);
    boardName.focus();
  }

  function responseError(response) {
    return response.json().then(function (body) {
      return body && typeof body.error === 'string' ? body.error : 'The server answered ' + response.status + '.';
    }, function () { return 'The server answered ' + response.status + '.'; });
  }

  // A token for the name: kept from its first registration, or registered now.
  function boardToken(name) {
    var players = boardPlayers();
    var kept = players[name.toLowerCase()];
    if (kept && kept.token) return Promise.resolve({ token: kept.token });
    return fetch(boardApi('/players'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: name }),
    }).then(function (response) {
      if (response.status === 429 || response.status >= 500) throw new Error('busy');
      if (response.status !== 201) {
        return responseError(response).then(function (error) {
          return { refusedName: response.status === 409 ? 'The name ' + name + ' is taken on the board: type another.' : error };
        });
      }
      return response.json().then(function (player) {
        players = boardPlayers();
        players[name.toLowerCase()] = { name: player.name, token: player.token };
        storeJson(boardPlayersKey, players);
        return { token: player.token };
      });
    });
  }

  function forgetToken(name) {
    var players = boardPlayers();
    delete players[name.toLowerCase()];
    storeJson(boardPlayersKey, players);
  }

  function dropFromOutbox(data) {
    storeJson(boardOutboxKey, boardOutbox().filter(function (game) { return game.data !== data; }));
  }

  function keepSent(entry, answer) {
    var sent = boardSent().filter(function (game) { return game.id !== answer.id; });
    sent.push({ id: answer.id, board: answer.board, rank: answer.rank, level: answer.level,
                score: answer.score, name: entry.name, data: entry.data });
    storeJson(boardSentKey, sent.slice(-boardSentKept));
    dropFromOutbox(entry.data);
  }

  // One game: 'sent', 'wait' (the server is away or busy: it stays for later), 'refused' (it
  // never will be taken: dropped) or 'name' (the name needs changing first).
  function sendBoardGame(entry, retried) {
    return boardToken(entry.name).then(function (player) {
      if (player.refusedName) {
        askBoardName(player.refusedName);
        return 'name';
      }
      return fetch(boardApi('/games'), {
        method: 'POST',
        headers: { 'Authorization': 'Bearer ' + player.token, 'Content-Type': 'application/octet-stream' },
        body: fromBase64Url(entry.data),
      }).then(function (response) {
        if (response.status === 200 || response.status === 201) {
          return response.json().then(function (answer) {
            keepSent(entry, answer);
            setBoardStatus('On the board of ' + answer.board + ': rank ' + answer.rank + ', level ' +
              answer.level + ', score ' + answer.score + '.');
            return 'sent';
          });
        }
        if (response.status === 401 && !retried) {
          forgetToken(entry.name);  // the server no longer knows it (a new database)
          return sendBoardGame(entry, true);
        }
        if (response.status === 429 || response.status >= 500) return 'wait';
        return responseError(response).then(function (error) {
          dropFromOutbox(entry.data);
          setBoardStatus('The board refused the game: ' + error);
          return 'refused';
        });
      });
    });
  }

  // Each game once a round, read from storage at each step: a game added meanwhile goes too.
  var boardFlushing = null;
  function flushBoardOutbox(outbox) {
    if (boardFlushing) return boardFlushing;
    var tried = [];
    var firstUntried = function (games) {
      return games.filter(function (game) { return game.name && tried.indexOf(game.data) < 0; })[0];
    };
    var next = function () {
      var entry = firstUntried(boardOutbox()) || firstUntried(outbox || []);
      if (!entry) return Promise.resolve();
      tried.push(entry.data);
      return sendBoardGame(entry, false).then(function (outcome) {
        if (outcome === 'name') return undefined;
        if (outcome === 'wait') return Promise.reject(new Error('busy'));
        return next();
      });
    };
    boardFlushing = next().catch(function () {
      setBoardStatus('The board cannot be reached now: the game waits in this browser and goes ' +
        'at your next visit.');
    }).then(function () {
      boardFlushing = null;
    });
    return boardFlushing;
  }

  // A name refused: the games that wait under it go under the one typed now.
  function renameWaiting(name) {
    var outbox = boardOutbox();
    var refused = outbox.filter(function (game) { return !boardPlayers()[game.name.toLowerCase()]; });
    refused.forEach(function (game) { game.name = name; });
    storeJson(boardOutboxKey, outbox);
  }

  function onBoardSend() {
    var typed = boardName.value.trim();
    if (boardNameRow.classList.contains('asked') && typed) renameWaiting(typed);
    if (boardOffered) {
      sendOffered();
    } else if (typed) {
      flushBoardOutbox();
      boardSend.hidden = true;
    }
    if (running) canvas.focus({ preventScroll: true });
  }

  // --- the board view -----------------------------------------------------------------------
  function cell(row, text) {
    var td = document.createElement('td');
    td.textContent = text;
    row.appendChild(td);
    return td;
  }

  function ownNames() {
    var players = boardPlayers();
    return Object.keys(players).map(function (key) { return players[key].name.toLowerCase(); });
  }

  function watchFromBoard(id, kept) {
    if (kept) {
      watch(kept.data);
      return;
    }
    boardProblem.textContent = 'Loading the game…';
    fetch(boardApi('/games/' + encodeURIComponent(id) + '/replay')).then(function (response) {
      if (!response.ok) return responseError(response).then(function (error) { throw new Error(error); });
      return response.arrayBuffer().then(function (bytes) { watch(toBase64Url(new Uint8Array(bytes))); });
    }).catch(function (error) {
      boardProblem.textContent = 'The game cannot be watched now: ' + error.message;
    });
  }

  function boardRow(game, own, kept, closed) {
    var row = document.createElement('tr');
    row.dataset.game = game.id;
    if (own) row.className = 'own';
    cell(row, String(game.rank));
    var name = cell(row, game.name);
    if (own) {
      var you = document.createElement('strong');
      you.textContent = ' (you)';
      name.appendChild(you);
    }
    cell(row, String(game.level));
    cell(row, String(game.score));
    cell(row, String(game.turns));
    var replay = cell(row, '');
    if (kept || closed) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Watch';
      button.setAttribute('aria-label', 'Watch the game of ' + game.name + ', rank ' + game.rank);
      button.addEventListener('click', function () { watchFromBoard(game.id, kept); });
      replay.appendChild(button);
    } else {
      replay.textContent = 'Not yet';
    }
    return row;
  }

  function showBoardRows(date, answer) {
    var rows = boardRowsOf(answer);
    var own = ownNames();
    var sent = boardSent();
    // The server says when the replays show; the page counts only when it does not.
    var closed = typeof answer.replays === 'boolean' ? answer.replays : boardClosed(date);
    var closes = typeof answer.closes === 'string'
      ? answer.closes.replace('T', ' ').replace(/:00Z$/, ' UTC')
      : 'the end of ' + shiftDate(date, 1) + ' (UTC)';
    boardRows.textContent = '';
    rows.forEach(function (game) {
      var kept = sent.filter(function (mine) { return mine.id === game.id; })[0];
      boardRows.appendChild(boardRow(game, own.indexOf(String(game.name).toLowerCase()) >= 0,
        kept, closed));
    });
    if (rows.length === 0) {
      boardNote.textContent = 'No game on this board yet.';
    } else if (closed) {
      boardNote.textContent = 'This board has closed: every game on it can be watched.';
    } else {
      boardNote.textContent = 'The games on this board can be watched once it closes, at ' + closes +
        '; your own games can be watched now.';
    }
  }

  function boardRowsOf(answer) {
    if (isList(answer)) return answer;
    var rows = answer && (answer.rows || answer.games);
    return isList(rows) ? rows : [];
  }

  function loadBoard(date) {
    boardShownDate = date;
    var today = todayUtc();
    boardTitle.textContent = date === today ? 'Today\'s board, ' + date : 'The board of ' + date;
    boardLater.disabled = date >= today;
    boardProblem.textContent = 'Loading the board…';
    return fetch(boardApi('/boards/' + date + '?limit=' + boardRowsShown)).then(function (response) {
      if (!response.ok) return responseError(response).then(function (error) { throw new Error(error); });
      return response.json();
    }).then(function (answer) {
      if (boardShownDate !== date) return;  // another day was asked for meanwhile
      boardProblem.textContent = '';
      showBoardRows(date, answer || {});
    }).catch(function (error) {
      if (boardShownDate !== date) return;
      boardRows.textContent = '';
      boardNote.textContent = '';
      boardProblem.textContent = error instanceof TypeError
        ? 'The board cannot be reached now.' : 'The board cannot be shown: ' + error.message;
    });
  }

  var boardOpener = null;  // focus goes back there
  function openBoardView() {
    boardOpener = document.activeElement;
    boardView.hidden = false;
    document.getElementById('board-close').focus();
    return loadBoard(todayUtc());
  }

  function closeBoardView() {
    boardView.hidden = true;
    if (running) {
      canvas.focus({ preventScroll: true });
    } else if (boardOpener && boardOpener.focus) {
      boardOpener.focus();
    }
  }

  // While the view is open the keys are the page's: Escape closes it, Tab goes through it.
  function onBoardKey(event) {
    if (boardView.hidden) return false;
    event.stopPropagation();
    if (event.type === 'keydown' && event.key === 'Escape') closeBoardView();
    if (event.type === 'keydown' && event.key === 'Tab') keepFocusInView(event);
    return true;
  }

  // Tab goes round the view's buttons, never to the game behind it.
  function keepFocusInView(event) {
    var buttons = Array.prototype.filter.call(boardView.querySelectorAll('button'),
      function (button) { return !button.disabled; });
    var first = buttons[0];
    var last = buttons[buttons.length - 1];
    var inside = boardView.contains(document.activeElement);
    if (event.shiftKey && (!inside || document.activeElement === first)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
      event.preventDefault();
      first.focus();
    }
  }

  function boardOwns(target) {
    return boardView.contains(target) || boardBox.contains(target);
  }

  // The name field's keys are the field's, not the game's.
  function keepKeysFromGame(event) { event.stopPropagation(); }

  function watchBoard() {
    boardSend.addEventListener('click', onBoardSend);
    boardOpen.addEventListener('click', openBoardView);
    document.getElementById('board-close').addEventListener('click', closeBoardView);
    boardEarlier.addEventListener('click', function () { loadBoard(shiftDate(boardShownDate, -1)); });
    boardLater.addEventListener('click', function () { loadBoard(shiftDate(boardShownDate, 1)); });
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      boardName.addEventListener(type, keepKeysFromGame);
      boardView.addEventListener(type, keepKeysFromGame);
    });
    window.addEventListener('online', function () { flushBoardOutbox(); });
  }

  // At each visit: is there a board here, and does a game wait for it?
  function startBoard() {
    if (!boardBase) return;
    watchBoard();
    var seen = false;
    try {
      seen = localStorage.getItem(boardSeenKey) === '1';
    } catch (error) {
      seen = false;
    }
    fetch(boardApi('/health'), { cache: 'no-store' }).then(function (response) {
      if (response.status === serviceUnavailable) return seen;  // a board whose database is away
      if (!response.ok) return false;
      try {
        localStorage.setItem(boardSeenKey, '1');
      } catch (error) {
        // Without storage the next visit asks again.
      }
      return true;
    }).catch(function (error) {
      return seen && error instanceof TypeError;  // a board seen before, unreachable now
    }).then(function (available) {
      boardAvailable = available;
      placeBoardBox();
      if (!available) return;
      var waiting = boardOutbox();
      if (waiting.length > 0) {
        setBoardStatus(waiting.length === 1 ? 'Sending the game that waited…'
          : 'Sending the ' + waiting.length + ' games that waited…');
        flushBoardOutbox(waiting);
      }
    });
  }

  // --- keys the page owns -------------------------------------------------------------------
  var pageScrollKeys = { PageUp: 1, PageDown: 1, Home: 1, End: 1 };

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  // Runs before the game's own listeners (capture on window).
  function onKeyDown(event) {
    if (onBoardKey(event)) return;
    if (event.getModifierState) Module.skrandelNumLock = event.getModifierState('NumLock');
    if (!running) return;
    if (event.key === 'F11') {
      event.stopPropagation();  // the browser's own full screen
      return;
    }
    if (event.altKey && event.key === 'Enter') {
      event.stopPropagation();
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (pageScrollKeys[event.key]) event.preventDefault();  // these give no text to lose
  }

  // --- the end of a game session ------------------------------------------------------------
  function onExit() {
    running = false;
    // First: should the rest fail, the runtime's ExitStatus is still known for the program's end.
    exited = true;
    cardShown(null);
    replayLineEnded();
    pageAfterFirstFrame();  // (when the game ended before any frame)
    textEntry(false);
    saveHallOfFame();
    handOverLeftGame();
    offerGames();
    ended.insertBefore(boardBox, bestGames);
    placeBoardBox();
    ended.hidden = false;
    again.focus();
  }

  // --- offline: the site's files kept by a service worker after the first visit -------------
  // Its install downloads and compiles the whole site once more: it waits for the first frame.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('service-worker.js').catch(function () {
      // Served where workers may not run: the page plays, online only.
    });
  }

  // --- loading: the program compiles from the page's first moment (index.html) -------------
  // Where the program cannot come, one line says why instead of a blank page.
  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  function loadFailed(error) {
    console.warn('Skrandel could not load its program: ' + error);
    var unrunnable = error instanceof WebAssembly.CompileError ||
      error instanceof WebAssembly.LinkError;
    showProblem(unrunnable
      ? 'Skrandel could not start: its program is damaged or this browser cannot run it.'
      : 'Skrandel could not load its program (' + error.message + '): reload the page to try again.');
  }

  // The runtime's call once its imports exist; it goes on when receiveInstance is called.
  function instantiateProgram(imports, receiveInstance) {
    window.skrandelProgram.then(function (code) {
      return WebAssembly.instantiate(code, imports).then(function (instance) {
        receiveInstance(instance, code);
      });
    }).catch(loadFailed);
    return {};
  }

  // The runtime ends the program by throwing its ExitStatus through the program's stack,
  // which after a sleep has only a task of the browser's above it: the program's end, told to
  // the page by onExit, is no error.
  function isProgramEnd(thrown) {
    return exited && thrown !== null && typeof thrown === 'object' && thrown.name === 'ExitStatus';
  }
  window.addEventListener('unhandledrejection', function (event) {
    if (isProgramEnd(event.reason)) event.preventDefault();
  });
  window.addEventListener('error', function (event) {
    if (isProgramEnd(event.error)) event.preventDefault();
  });

  window.Module = {
    canvas: canvas,
    instantiateWasm: window.skrandelProgram ? instantiateProgram : undefined,
    arguments: addressArguments(),
    preRun: [prepareFiles],
    onRuntimeInitialized: function () {
      running = true;
    },
    onExit: onExit,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    skrandelNumLock: false,
    skrandelTyped: [],
    skrandelTextEntry: textEntry,
    skrandelCardText: cardShown,
    skrandelTitle: titleShown,
    skrandelFrameShown: frameShown,
    skrandelKeepsLeftGames: function () { return leftGames.keeps; },
  };

  // Before the first frame the page does what that frame needs: the picture's size, or the
  // parts. The rest waits for the frame or for its first use.
  var inputWatched = false;
  function watchInput() {
    if (inputWatched) return;
    inputWatched = true;
    canvas.focus();
    watchPointer();
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('blur', function () {
      if (press) releasePress();
    });
  }

  // The game's first file is written after its first frame.
  function watchLeaving() {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') saveHallOfFame();
    });
    window.addEventListener('pagehide', saveBeforeLeaving);
    watchOtherTabs();
  }

  // The page's buttons show from the first frame on.
  function watchButtons() {
    fullButton.addEventListener('click', function () {
      toggleFullScreen();
      canvas.focus();
    });
    // Another game: a playback's address is left for the plain page.
    again.addEventListener('click', function () {
      if (playingBack) history.replaceState(null, '', addressWithout());
      location.reload();
    });
    dailyButton.addEventListener('click', playDaily);
    document.getElementById('again-daily').addEventListener('click', playDaily);
    copyLink.addEventListener('click', function () {
      var link = copyLink.dataset.link;
      var shown = function () { copied.hidden = false; };
      // A browser that keeps the clipboard closed gets the link to copy by hand.
      var shownByHand = function () {
        copied.textContent = link;
        copied.hidden = false;
      };
      if (navigator.clipboard) {
        navigator.clipboard.writeText(link).then(shown, shownByHand);
      } else {
        shownByHand();
      }
    });
  }

  function playDaily() {
    location.hash = 'daily';
    location.reload();
  }

  if (!window.WebAssembly) {
    showProblem('Skrandel needs WebAssembly, which this browser does not offer.');
    return;
  }
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('resize', fitPage);
  document.addEventListener('fullscreenchange', fitPage);
  fitPage();
  setTimeout(readStoredHallOfFame, 0);
  setTimeout(lookForLeftGames, 0);
})();
