// The page of a vorlindar program: the elements of the game's windows, the
// transcript of standard output, the message box dialog and the events that
// go to the game. The program (vorlindar.js or vorlindar-early.js, named by
// the page's data-program) is loaded after this file; the front end in it
// calls the functions of vorlindarPage (see platform/web/library.js).
//
// The game owns every text, caret and selection: this file only shows what
// it is told and queues what the player does. What the player types reaches
// the game through one focusable text field over the input box (#command):
// keys, and text that arrives without keys (a soft keyboard's words, IME,
// dictation), are queued for the game and the field is emptied again, so
// that it never holds a second copy of the box. Only the keys the game's
// boxes use are taken; the browser keeps the rest (Tab, function keys, its
// Ctrl shortcuts, zoom).
'use strict';

(function() {
  // The numbers of the calls between the page and the front end, as page.h
  // names them; the build writes them here from page.h.
  /* @PAGE_PROTOCOL@ */

  var decoder = new TextDecoder('windows-1252');
  // Liberation Mono and Courier New share this advance (1229 of 2048 units).
  var kAdvancePerEm = 1229 / 2048;
  // The system font's face at the size of its measured advances ('W' 11 px).
  var kSystemFontPx = 12;
  // Its average advance, the step a view scrolls by.
  var kSystemFontAverage = 7;

  var screen = document.getElementById('screen');
  var caption = document.getElementById('caption-title');
  var transcript = document.getElementById('transcript');
  var errors = document.getElementById('errors');
  var status = document.getElementById('status');
  var dialog = document.getElementById('message-box');
  var program = document.body.dataset.program;
  var field = document.getElementById('command');
  var notice = document.getElementById('notice');

  var windows = new Map();   // id -> record
  var frame = screen.parentElement;
  var fullWidth = 0;         // the main window's picture as the game made it
  var scale = 1;             // the window's size on a narrow page (text of 12 px or more)
  var kNarrowScale = 13 / 12;
  var events = [];           // waiting for the game
  var outputBytes = [];      // standard output as written (Uint8Arrays)
  var state = 'loading';     // loading, running, waiting (for Enter), ended
  var inputReader = null;    // the game's read of standard input
  var boxOpen = false;
  var primary = '';          // the last selection (the game keeps its own for the middle button)
  var stats = {polls: 0, banner: null, loaded: performance.now(), rowsDrawn: 0};
  // The pane shows the transcript's tail: at most this many characters, in
  // pieces of one turn's output each (Save transcript keeps every byte).
  var kPaneCharacters = 60000;
  var kPieceCharacters = 2000;

  function text1252(bytes) {
    return decoder.decode(bytes);
  }

  function modifiers(e) {
    return (e.shiftKey ? kPageShift : 0) | (e.ctrlKey ? kPageControl : 0) |
        (e.altKey ? kPageAlt : 0) | (e.metaKey ? kPageMeta : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? kPageAltGraph : 0);
  }

  function setStatus(text, withRestart) {
    status.textContent = text;
    if (withRestart) {
      var again = document.createElement('button');
      again.id = 'restart';
      again.textContent = 'Start again';
      again.addEventListener('click', function() { location.reload(); });
      status.appendChild(document.createTextNode(' '));
      status.appendChild(again);
    }
  }

  // --- Windows --------------------------------------------------------------

  function windowCreated(id, parent, kind, x, y, width, height, border, clientEdge) {
    var el = document.createElement('div');
    var edit = kind === kWindowMultiLine ? ' edit multiline' :
        kind === kWindowOneLine ? ' edit single' : '';
    el.className = 'win' + edit + (border ? ' border' : '');
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = width + 'px';
    el.style.height = height + 'px';
    el.dataset.window = String(id);
    if (kind === kWindowMultiLine) {
      // What a screen reader reads of the output box: its lines, as a
      // text (read-only as the box is, set with its layout); new text is
      // announced by the transcript (a log).
      el.setAttribute('role', 'textbox');
      el.setAttribute('aria-multiline', 'true');
      el.setAttribute('aria-label', 'Game output');
    } else if (kind === kWindowOneLine) {
      // The command field stands for the input box.
      el.setAttribute('aria-hidden', 'true');
    }
    var client = el;
    if (clientEdge) {
      var edge = document.createElement('div');
      edge.className = 'client-edge';
      el.appendChild(edge);
      client = document.createElement('div');
      client.className = 'client';
      el.appendChild(client);
    }
    var w = {id: id, parent: parent, el: el, client: client, kind: kind, rows: [], textArea: null,
             bar: null, charWidth: 8, lineHeight: 16, shift: 0, textX: 0};
    windows.set(id, w);
    var owner = windows.get(parent);
    if (!owner) {
      // The page's caption and frame stand for the desktop's: the screen is
      // the window's client area with its edge.
      screen.style.width = width + 'px';
      screen.style.height = height + 'px';
      el.style.left = el.style.top = '0px';
      notice.hidden = true;
      fullWidth = width;
    }
    (owner ? owner.client : screen).appendChild(el);
    if (kind === kWindowOneLine) placeField();
  }

  // The command field lies over the (last created) one-line box, so that a
  // touch there opens the soft keyboard and IME windows show beside it.
  function placeField() {
    var box = screen.querySelector('.edit.single');
    if (!box) return;
    var r = box.getBoundingClientRect(), s = screen.getBoundingClientRect();
    field.style.left = (r.left - s.left) / scale + 'px';
    field.style.top = (r.top - s.top) / scale + 'px';
    field.style.width = r.width / scale + 'px';
    field.style.height = r.height / scale + 'px';
  }

  function windowDestroyed(id) {
    var w = windows.get(id);
    if (!w) return;
    w.el.remove();
    windows.delete(id);
  }

  function windowSized(id, width, height) {
    var w = windows.get(id);
    if (!w) return;
    w.el.style.width = width + 'px';
    w.el.style.height = height + 'px';
    if (!windows.get(w.parent)) {
      screen.style.width = width + 'px';
      screen.style.height = height + 'px';
    }
    placeField();
  }

  // The width the page has for the window's picture, told to the game when
  // it changes: on a page narrower than the window, the window is laid out
  // at the page's width (shown a little larger, so that its text is 12 px at
  // least) instead of being cut or shrunk.
  var toldWidth = -1;
  function tellWidth() {
    if (!fullWidth) return;
    var body = getComputedStyle(document.body);
    var around = frame.offsetWidth - screen.offsetWidth;
    var room = document.documentElement.clientWidth - parseFloat(body.marginLeft) -
        parseFloat(body.marginRight);
    var narrow = room < fullWidth + around;
    scale = narrow ? kNarrowScale : 1;
    frame.style.zoom = narrow ? String(scale) : '';
    document.body.classList.toggle('narrow', narrow);
    var width = narrow ? Math.floor(room / scale) - around : 0;
    if (width === toldWidth) return;
    toldWidth = width;
    events.push({kind: kPageWidth, fields: [0, width, 0, 0, 0, 0]});
  }
  window.addEventListener('resize', tellWidth);

  function windowShown(id, visible) {
    var w = windows.get(id);
    if (w) w.el.hidden = !visible;
  }

  function windowTitle(id, title) {
    caption.textContent = title;
  }

  // The system font's advances: a box in it places each character at its own.
  var systemAdvances = null;
  function systemFont(advances) {
    systemAdvances = advances;
  }

  // The layout comes when the box is new and whenever it is drawn whole,
  // which a change of its read-only state asks for.
  function editLayout(id, textX, textY, textWidth, charWidth, lineHeight, rows, face, readOnly) {
    var w = windows.get(id);
    if (!w) return;
    w.el.classList.toggle('read-only', readOnly);
    if (w.kind === kWindowMultiLine) w.el.setAttribute('aria-readonly', String(readOnly));
    if (!w.textArea) {
      w.textArea = document.createElement('div');
      w.textArea.className = 'text-area';
      w.el.appendChild(w.textArea);
    }
    var area = w.textArea;
    area.style.left = textX + 'px';
    w.textX = textX;
    area.style.top = textY + 'px';
    area.style.width = textWidth + 'px';
    area.style.height = rows * lineHeight + 'px';
    w.proportional = charWidth === 0 && systemAdvances !== null;
    if (w.proportional) {
      // The system's sans face, at the size whose glyphs fit its advances.
      area.style.fontFamily = '"Liberation Sans", Arial, sans-serif';
      area.style.fontSize = kSystemFontPx + 'px';
    } else {
      area.style.fontFamily = (face ? '"' + face + '", ' : '') + '"Vorlindar Mono", monospace';
      area.style.fontSize = charWidth / kAdvancePerEm + 'px';
    }
    area.style.lineHeight = lineHeight + 'px';
    w.charWidth = charWidth;
    w.lineHeight = lineHeight;
    while (w.rows.length > rows) w.rows.pop().remove();
    while (w.rows.length < rows) {
      var row = document.createElement('div');
      row.className = 'row';
      row.style.top = w.rows.length * lineHeight + 'px';
      row.style.height = lineHeight + 'px';
      area.appendChild(row);
      w.rows.push(row);
    }
  }

  function editRow(id, index, bytes, selFrom, selTo, caret) {
    var w = windows.get(id);
    if (!w || index >= w.rows.length) return;
    var row = w.rows[index];
    var text = text1252(bytes);
    row.textContent = '';
    if (w.proportional) {
      proportionalRow(row, bytes, text, selFrom, selTo, caret);
    } else if (selFrom >= 0 && selTo > selFrom) {
      if (selFrom > 0) row.appendChild(document.createTextNode(text.slice(0, selFrom)));
      var picked = document.createElement('span');
      picked.className = 'selected';
      picked.textContent = text.slice(selFrom, selTo);
      row.appendChild(picked);
      if (selTo < text.length) row.appendChild(document.createTextNode(text.slice(selTo)));
    } else if (text.length) {
      row.appendChild(document.createTextNode(text));
    }
    if (caret >= 0 && !w.proportional) {
      var bar = document.createElement('span');
      bar.className = 'caret';
      bar.style.left = caret * w.charWidth + 'px';
      row.appendChild(bar);
    }
    if (caret >= 0 && w.kind === kWindowOneLine) followCaret(w, caretX(w, bytes, caret));
    if (w.kind === kWindowOneLine) {
      var from = selFrom >= 0 && selTo > selFrom ? selFrom : caret >= 0 ? caret : text.length;
      var to = selFrom >= 0 && selTo > selFrom ? selTo : from;
      boxText = {text: text, from: from, to: to, backward: caret >= 0 && caret === selFrom && to > from};
      showInField();
    }
    stats.rowsDrawn++;
    if (stats.banner === null && text.length) {
      stats.banner = performance.now();
      performance.mark('vorlindar-banner');
    }
  }

  // A row of the system font: each character in its own box at its advance;
  // the selected ones in one box of the selection's colour.
  function proportionalRow(row, bytes, text, selFrom, selTo, caret) {
    var x = 0, picked = null, pickedX = 0;
    for (var i = 0; i <= text.length; ++i) {
      if (i === caret) {
        var bar = document.createElement('span');
        bar.className = 'caret';
        bar.style.left = x + 'px';
        row.appendChild(bar);
      }
      if (i === text.length) break;
      if (i === selFrom && selTo > selFrom) {
        picked = document.createElement('span');
        picked.className = 'selected run';
        picked.style.left = x + 'px';
        pickedX = x;
        row.appendChild(picked);
      }
      var advance = systemAdvances[bytes[i]];
      var glyph = document.createElement('span');
      glyph.className = 'glyph';
      var inPicked = picked && i < selTo;
      glyph.style.left = (inPicked ? x - pickedX : x) + 'px';
      glyph.style.width = advance + 'px';
      glyph.textContent = text[i];
      (inPicked ? picked : row).appendChild(glyph);
      x += advance;
      if (inPicked) picked.style.width = x - pickedX + 'px';
    }
  }

  // Where the caret is drawn in its row: at its column's cell, or past the
  // advances of the system font's characters before it.
  function caretX(w, bytes, caret) {
    if (!w.proportional) return caret * w.charWidth;
    var x = 0;
    for (var i = 0; i < caret && i < bytes.length; ++i) x += systemAdvances[bytes[i]];
    return x;
  }

  // A one-line box wider than the screen shows the part around its caret
  // (`caretX` pixels into its row).
  function followCaret(w, caretX) {
    var room = screen.clientWidth - w.el.offsetLeft - 4;
    var width = w.el.offsetWidth;
    var cell = w.charWidth || kSystemFontAverage;
    var shift = 0;
    if (width > room) {
      var at = w.textX + caretX;
      shift = Math.max(0, Math.min(width - room, at - room + 3 * cell));
      if (shift < w.shift && at - w.shift >= cell) shift = Math.max(shift, Math.min(w.shift, at - cell));
    }
    if (shift === w.shift) return;
    w.shift = shift;
    w.el.style.transform = shift ? 'translateX(' + -shift + 'px)' : '';
    placeField();
  }

  function scrollBar(id, x, top, height, arrow, thumbTop, thumbLength, held) {
    var w = windows.get(id);
    if (!w) return;
    if (!w.bar) {
      w.bar = document.createElement('div');
      w.bar.className = 'scroll-bar';
      w.bar.innerHTML = '<div class="arrow up"></div><div class="thumb"></div>' +
          '<div class="arrow down"></div>';
      w.el.appendChild(w.bar);
    }
    var b = w.bar;
    b.style.left = x + 'px';
    b.style.top = top + 'px';
    b.style.height = height + 'px';
    b.classList.toggle('disabled', thumbLength === 0);
    b.children[0].style.height = arrow + 'px';
    b.children[2].style.height = arrow + 'px';
    var thumb = b.children[1];
    thumb.hidden = thumbLength === 0;
    thumb.style.top = thumbTop - top + 'px';
    thumb.style.height = thumbLength + 'px';
    thumb.classList.toggle('held', held);
  }

  // --- Clipboard ------------------------------------------------------------

  function copy(bytes, isPrimary) {
    var text = text1252(bytes);
    if (isPrimary) {
      primary = text;
      return;
    }
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).catch(function() {});
  }

  function readClipboard(target) {
    if (!navigator.clipboard || !navigator.clipboard.readText) return;
    navigator.clipboard.readText().then(function(text) {
      events.push({kind: kPageClipboard, text: text, fields: [0, 0, 0, 0, target, 0]});
    }, function() {});
  }

  // --- Message box ----------------------------------------------------------

  // The text is the game's bytes (Windows-1252); `done` lets the game go on.
  var boxDone = null;
  function messageBox(bytes, title, type, done) {
    dialog.querySelector('.caption').textContent = title;
    dialog.querySelector('.text').textContent = text1252(bytes);
    boxOpen = true;
    boxDone = done;
    dialog.showModal();
    dialog.querySelector('button').focus();
  }
  function messageBoxClosed() {
    if (!boxOpen) return;
    boxOpen = false;
    focusGame();
    var done = boxDone;
    boxDone = null;
    if (done) done();
  }
  // Escape cancels the dialog as OK does: the box has no other answer.
  dialog.addEventListener('close', messageBoxClosed);

  // --- Standard streams ------------------------------------------------------

  // One turn's output becomes one piece of the pane, added when the turn
  // ends; old pieces go once the pane is over its size. The pane follows
  // new text unless the player has scrolled it up.
  var paneWaiting = [];
  var paneCharacters = 0;
  var paneFollows = true;
  var paneFrame = false;
  // The first piece added since the last frame. A scroll is reported in the
  // frame after it, the page's own included, and text may have come in
  // between: the view is at the end if it reaches what was there before
  // that text.
  var paneNew = null;
  transcript.addEventListener('scroll', function() {
    var end = transcript.scrollHeight;
    if (paneNew && paneNew.parentNode === transcript)
      end = transcript.scrollTop + paneNew.getBoundingClientRect().top -
            transcript.getBoundingClientRect().top - transcript.clientTop;
    paneFollows = transcript.scrollTop + transcript.clientHeight >= end - 4;
  });
  function flushPane() {
    if (!paneWaiting.length) return;
    var text = paneWaiting.join('');
    paneWaiting = [];
    if (!text) return;
    if (text.length > kPaneCharacters) text = text.slice(-kPaneCharacters);
    // Each piece a block of its own, so that a new one lays out alone; a
    // long one in blocks of some lines.
    var piece = null;
    for (var at = 0; at < text.length;) {
      var end = text.length - at > kPieceCharacters ? text.indexOf('\n', at + kPieceCharacters) : -1;
      end = end < 0 ? text.length : end + 1;
      piece = document.createElement('span');
      piece.className = 'piece';
      piece.textContent = text.slice(at, end);
      transcript.appendChild(piece);
      if (!paneNew) paneNew = piece;
      at = end;
    }
    paneCharacters += text.length;
    // Whole pieces go first, then the start of the oldest left, up to a line end.
    var excess = paneCharacters - kPaneCharacters;
    while (excess > 0 && transcript.firstChild !== piece &&
           transcript.firstChild.textContent.length <= excess) {
      excess -= transcript.firstChild.textContent.length;
      transcript.firstChild.remove();
    }
    if (excess > 0) {
      var first = transcript.firstChild.firstChild, cut = first.data.indexOf('\n', excess);
      cut = cut < 0 ? first.data.length : cut + 1;
      if (first.parentNode === piece) cut = Math.min(cut, excess);
      if (cut >= first.data.length) first.parentNode.remove();
      else first.deleteData(0, cut);
      excess -= cut;
    }
    paneCharacters = kPaneCharacters + excess;
    if (!paneFrame) {
      paneFrame = true;
      requestAnimationFrame(function() {
        paneFrame = false;
        paneNew = null;
        if (paneFollows) transcript.scrollTop = transcript.scrollHeight;
      });
    }
  }

  function write(fd, bytes) {
    if (fd === 1) {
      outputBytes.push(bytes);
      if (!paneWaiting.length) queueMicrotask(flushPane);
      paneWaiting.push(text1252(bytes));
    } else {
      errors.hidden = false;
      errors.appendChild(document.createTextNode(text1252(bytes)));
    }
  }

  function readInput(deliver) {
    state = 'waiting';
    inputReader = deliver;
    setStatus('Press Enter to quit...');
  }

  function ended(code) {
    flushPane();
    state = 'ended';
    document.body.dataset.state = 'ended';
    document.body.dataset.exitCode = String(code);
    setStatus('The game has ended.', true);
  }

  function transcriptBytes() {
    var n = 0;
    for (var b of outputBytes) n += b.length;
    var all = new Uint8Array(n), at = 0;
    for (var b2 of outputBytes) {
      all.set(b2, at);
      at += b2.length;
    }
    return all;
  }

  function saveTranscript() {
    var blob = new Blob(outputBytes, {type: 'text/plain;charset=windows-1252'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = program + '-transcript.txt';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 0);
  }

  // --- Input ----------------------------------------------------------------

  function takeEvent(polls) {
    stats.polls = polls;
    if (state === 'loading') {
      state = 'running';
      document.body.dataset.state = 'running';
      tellWidth();
      if (!document.activeElement || document.activeElement === document.body) focusGame();
    }
    return events.shift();
  }

  function playing() {
    return state === 'running' && !boxOpen;
  }

  function focusGame() {
    field.focus({preventScroll: true});
  }

  // Keys count for the game only while the focus is in it.
  function inGame(target) {
    return target === field || screen.contains(target);
  }

  function isPasteKey(e) {
    var v = e.key === 'v' || e.key === 'V';
    return (v && e.ctrlKey && !e.altKey && !e.metaKey) || (e.key === 'Insert' && e.shiftKey);
  }

  var kEditKeys = new Set(['Enter', 'Escape', 'Backspace', 'Delete', 'Insert', 'Home', 'End',
                           'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown']);
  var kModifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph']);
  // Ctrl with these letters is the boxes' clipboard and undo.
  var kControlLetters = new Set(['KeyC', 'KeyX', 'KeyV', 'KeyZ', 'KeyA']);

  // What a key is to the game: 'take' (queued, the browser does nothing),
  // 'share' (queued, the browser does its own as well: Alt, the modifiers) or
  // 'leave' (the browser's alone: Tab, function keys, Meta, Ctrl shortcuts,
  // zoom, and keys that an IME is composing).
  function keyRole(e) {
    if (e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process' ||
        e.key === 'Dead')
      return 'leave';
    // F10 ends the game's menu, as Alt does.
    if (menu && e.key === 'F10') return 'take';
    if (e.metaKey || e.key === 'Tab' || /^F\d+$/.test(e.key)) return 'leave';
    if (kModifierKeys.has(e.key)) return 'share';
    var altGraph = (e.ctrlKey && e.altKey) || (e.getModifierState && e.getModifierState('AltGraph'));
    if (e.altKey && !altGraph) return 'share';
    if (e.ctrlKey && !altGraph) {
      // Whose key it is, not what it types: the browser keeps its own Ctrl
      // shortcuts (a new tab, Ctrl+digits, zoom), as a window manager or a
      // terminal keeps its own before the other front ends see a key; what a
      // Ctrl key taken here types is the core's one rule (post_key).
      var letter = kControlLetters.has(e.code) || /^[cxvza]$/i.test(e.key);
      return kEditKeys.has(e.key) || letter ? 'take' : 'leave';
    }
    return kEditKeys.has(e.key) || e.key === ' ' || [...e.key].length === 1 ? 'take' : 'leave';
  }

  function queueKey(e) {
    events.push({kind: e.type === 'keydown' ? kPageKeyDown : kPageKeyUp, text: e.key, code: e.code,
                 fields: [modifiers(e), 0, 0, 0, 0, 0]});
  }

  function queueText(text) {
    if (text) events.push({kind: kPageText, text: text.slice(0, 65536), fields: [0, 0, 0, 0, 0, 0]});
  }

  function onKey(e) {
    if (boxOpen || state === 'ended' || state === 'loading' || !inGame(e.target)) return;
    if (state === 'waiting') {
      if (e.type === 'keydown' && e.key === 'Enter') {
        e.preventDefault();
        var deliver = inputReader;
        inputReader = null;
        state = 'reading';
        setStatus('');
        deliver(new Uint8Array([10]));
      }
      return;
    }
    if (!playing()) return;
    var role = keyRole(e);
    if (role === 'leave') return;
    // The browser's paste gesture gives the text (the paste event follows).
    if (isPasteKey(e)) return;
    if (role === 'take') e.preventDefault();
    queueKey(e);
  }
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('keyup', onKey, true);

  document.addEventListener('paste', function(e) {
    if (!playing() || !inGame(e.target)) return;
    e.preventDefault();
    var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    events.push({kind: kPagePaste, text: text, fields: [2, 0, 0, 0, 0, 0]});
  });

  // Text without keys: what the field would insert goes to the game instead;
  // a composition (a soft keyboard's word, an IME) is the field's until it
  // ends, and then the game's.
  var kDeleteInputs = {deleteContentBackward: 'Backspace', deleteContentForward: 'Delete',
                       deleteWordBackward: 'Backspace', deleteWordForward: 'Delete'};
  field.addEventListener('beforeinput', function(e) {
    if (!playing()) {
      e.preventDefault();
      return;
    }
    if (e.inputType === 'insertCompositionText' || e.isComposing) return;
    e.preventDefault();
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText' ||
        e.inputType === 'insertFromDrop') {
      queueText(e.data !== null ? e.data
                                : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : ''));
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      queueText('\n');
    } else if (kDeleteInputs[e.inputType]) {
      var key = kDeleteInputs[e.inputType];
      events.push({kind: kPageKeyDown, text: key, code: key, fields: [0, 0, 0, 0, 0, 0]});
      events.push({kind: kPageKeyUp, text: key, code: key, fields: [0, 0, 0, 0, 0, 0]});
    }
  });
  var composing = false;
  field.addEventListener('compositionstart', function() { composing = true; });
  field.addEventListener('compositionend', function(e) {
    composing = false;
    if (playing()) queueText(e.data);
    // The composed text leaves the field once the browser is done with it.
    setTimeout(showInField, 0);
  });
  field.addEventListener('input', function() {
    showInField();
  });

  // The field shows what the input box holds, with its caret and selection,
  // so that a screen reader reads the command and a soft keyboard sees the
  // words it is completing; the box's own text stays the game's, and the
  // field never changes it but through the queue. A composition is the
  // field's own until it ends.
  var boxText = {text: '', from: 0, to: 0, backward: false};
  function showInField() {
    if (composing) return;
    if (field.value !== boxText.text) field.value = boxText.text;
    if (document.activeElement === field &&
        (field.selectionStart !== boxText.from || field.selectionEnd !== boxText.to))
      field.setSelectionRange(boxText.from, boxText.to, boxText.backward ? 'backward' : 'forward');
  }

  // --- Pointer -------------------------------------------------------------
  // Points go to the game in the main window's outer rectangle (the screen
  // element); the core finds the window under them, or the one that holds the
  // pointer while a button is down, which can be beyond the screen.

  var held = 0;  // buttons pressed on the screen, not yet let go (1 << button)

  // A point of the page in the screen's own pixels (the window may be shown
  // larger, on a narrow page); over a one-line box shown scrolled, in the
  // box's own place.
  function screenPoint(e) {
    return screenPointAt(e.clientX, e.clientY);
  }
  function screenPointAt(clientX, clientY) {
    var r = screen.getBoundingClientRect();
    var x = (clientX - r.left) / scale, y = (clientY - r.top) / scale;
    for (var w of windows.values()) {
      if (!w.shift) continue;
      var top = w.el.offsetTop, bottom = top + w.el.offsetHeight;
      if (y >= top && y < bottom) x += w.shift;
    }
    return [Math.floor(x), Math.floor(y)];
  }

  function pushPointer(type, e) {
    var p = screenPoint(e);
    events.push(
        {kind: kPagePointer, fields: [modifiers(e), p[0], p[1], e.buttons, e.button, type]});
  }

  screen.addEventListener('mousedown', function(e) {
    if (!playing() || menu || e.button > 2) return;
    // No text selection or autoscroll of the browser's own; the focus goes
    // to the game's field.
    e.preventDefault();
    focusGame();
    held |= 1 << e.button;
    pushPointer(kPointerPress, e);
  });
  document.addEventListener('mouseup', function(e) {
    if (e.button > 2 || !(held & (1 << e.button))) return;
    held &= ~(1 << e.button);
    if (!playing()) return;
    pushPointer(kPointerRelease, e);
  });
  document.addEventListener('mousemove', function(e) {
    if (!playing() || menu) return;
    var p = screenPoint(e);
    var inside = p[0] >= 0 && p[1] >= 0 && p[0] < screen.offsetWidth && p[1] < screen.offsetHeight;
    if (inside || held) pushPointer(kPointerMove, e);
  });
  // The core shows its own menu when the right button is let go.
  screen.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  screen.addEventListener('wheel', function(e) {
    // Ctrl with the wheel is the browser's zoom.
    if (!playing() || menu || e.ctrlKey) return;
    e.preventDefault();
    var p = screenPoint(e);
    events.push({kind: kPageWheel,
                 fields: [modifiers(e), p[0], p[1], Math.round(e.deltaY), 0, e.deltaMode]});
  }, {passive: false});

  // A swipe over a box scrolls it as the wheel does: its pixels as a wheel's.
  // A tap gives the field the focus, which opens the soft keyboard.
  var touch = null;  // {id, y, x0, y0}
  screen.addEventListener('touchstart', function(e) {
    if (!playing() || menu || e.touches.length !== 1) {
      touch = null;
      return;
    }
    var t = e.touches[0];
    touch = {id: t.identifier, y: t.clientY, x0: t.clientX, y0: t.clientY};
  }, {passive: true});
  screen.addEventListener('touchmove', function(e) {
    if (!touch || !playing()) return;
    var t = Array.prototype.find.call(e.changedTouches, function(c) { return c.identifier === touch.id; });
    if (!t) return;
    e.preventDefault();
    var dy = Math.round(touch.y - t.clientY);
    if (dy === 0) return;
    touch.y = t.clientY;
    // At the point the swipe began: the box under the finger then scrolls.
    var p = screenPointAt(touch.x0, touch.y0);
    events.push({kind: kPageWheel, fields: [0, p[0], p[1], Math.round(dy / scale), 0, 0]});
  }, {passive: false});
  screen.addEventListener('touchend', function(e) {
    var t = touch;
    touch = null;
    if (!t || !playing()) return;
    var c = e.changedTouches[0];
    if (c && Math.abs(c.clientX - t.x0) < 10 && Math.abs(c.clientY - t.y0) < 10) focusGame();
  });

  // --- The context menu -------------------------------------------------------
  // Drawn as the core lists it; the game decides the keys, the page reports
  // where the pointer is and what it clicks (kPageMenu: kMenuHover,
  // kMenuClick, kMenuDismiss).

  var menu = null;

  function pushMenu(what, index) {
    events.push({kind: kPageMenu, fields: [0, 0, 0, index, 0, what]});
  }

  function menuOpen(items, x, y) {
    menuClose();
    menu = document.createElement('div');
    menu.id = 'context-menu';
    menu.setAttribute('role', 'menu');
    items.forEach(function(item, i) {
      var el = document.createElement('div');
      if (item.separator) {
        el.className = 'menu-separator';
        el.setAttribute('role', 'separator');
      } else {
        var text = text1252(item.bytes);
        el.className = 'menu-item' + (item.enabled ? '' : ' greyed');
        el.setAttribute('role', 'menuitem');
        el.setAttribute('aria-disabled', String(!item.enabled));
        el.dataset.label = text;
        var u = item.underlined;
        if (u >= 0 && u < text.length) {
          el.appendChild(document.createTextNode(text.slice(0, u)));
          var key = document.createElement('u');
          key.textContent = text[u];
          el.appendChild(key);
          el.appendChild(document.createTextNode(text.slice(u + 1)));
        } else {
          el.textContent = text;
        }
      }
      el.dataset.index = String(i);
      menu.appendChild(el);
    });
    document.body.appendChild(menu);
    // Beside the point, kept on the page.
    var r = screen.getBoundingClientRect();
    var left = Math.min(r.left + (x + 1) * scale, document.documentElement.clientWidth - menu.offsetWidth);
    menu.style.left = window.scrollX + Math.max(0, left) + 'px';
    menu.style.top = window.scrollY + r.top + (y + 1) * scale + 'px';
    menu.addEventListener('mousemove', function(e) {
      var el = e.target.closest('[data-index]');
      pushMenu(kMenuHover, el ? Number(el.dataset.index) : -1);
    });
    menu.addEventListener('mouseleave', function() { pushMenu(kMenuHover, -1); });
    menu.addEventListener('mousedown', function(e) { e.preventDefault(); e.stopPropagation(); });
    menu.addEventListener('mouseup', function(e) {
      var el = e.target.closest('[data-index]');
      if (el) pushMenu(kMenuClick, Number(el.dataset.index));
    });
    menu.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  }

  function menuHighlight(index) {
    if (!menu) return;
    for (var el of menu.children) el.classList.toggle('lit', Number(el.dataset.index) === index);
  }

  function menuClose() {
    if (menu) menu.remove();
    menu = null;
  }

  // A press outside the menu dismisses it, and goes nowhere else.
  document.addEventListener('mousedown', function(e) {
    if (!menu || menu.contains(e.target)) return;
    e.preventDefault();
    e.stopPropagation();
    pushMenu(kMenuDismiss, -1);
  }, true);

  document.getElementById('close-window').addEventListener('click', function() {
    if (playing()) events.push({kind: kPageClose, fields: [0, 0, 0, 0, 0, 0]});
  });
  document.getElementById('save-transcript').addEventListener('click', saveTranscript);
  // Buttons take no focus from the game.
  for (var button of document.querySelectorAll('.page-button'))
    button.addEventListener('mousedown', function(e) { e.preventDefault(); });

  window.vorlindarPage = {
    takeEvent: takeEvent,
    windowCreated: windowCreated,
    windowDestroyed: windowDestroyed,
    windowShown: windowShown,
    windowSized: windowSized,
    windowTitle: windowTitle,
    systemFont: systemFont,
    editLayout: editLayout,
    editRow: editRow,
    scrollBar: scrollBar,
    copy: copy,
    readClipboard: readClipboard,
    messageBox: messageBox,
    menuOpen: menuOpen,
    menuHighlight: menuHighlight,
    menuClose: menuClose,
    ended: ended,
    write: write,
    readInput: readInput,
    // For tools and tests: where the game is, and figures of the page.
    state: function() {
      return {state: state, pending: events.length, polls: stats.polls, messageBox: boxOpen,
              menu: !!menu};
    },
    stats: function() { return Object.assign({}, stats); },
    primarySelection: function() { return primary; },
    transcriptBytes: transcriptBytes,
  };
  // The whole transcript so far, as Save transcript saves it.
  window.vorlindarTranscript = function() {
    return text1252(transcriptBytes());
  };

  // Leaving or reloading the page mid-game asks first: the session would be lost.
  window.addEventListener('beforeunload', function(e) {
    if (state !== 'running' && state !== 'waiting' && state !== 'reading') return;
    e.preventDefault();
    e.returnValue = '';
  });

  function fail(text) {
    notice.hidden = false;
    notice.classList.add('failure');
    notice.textContent = text;
    state = 'failed';
    document.body.dataset.state = 'failed';
  }

  var kServeHint = 'Serve the folder over HTTP, for example with tools/serve-web ' +
      'FOLDER (or make web-run), and open http://127.0.0.1:8000/.';
  if (location.protocol === 'file:') {
    fail('The game cannot start from a file: the browser does not let a page opened from ' +
         'the disk load its program. ' + kServeHint);
    return;
  }

  // The program's code: compiled while it downloads where the server names
  // it application/wasm, else from its bytes, without a word to the player.
  function instantiateWasm(imports, receive) {
    var url = program + '.wasm';
    fetch(url, {credentials: 'same-origin'}).then(function(response) {
      if (!response.ok) throw new Error('missing');
      var type = response.headers.get('Content-Type') || '';
      if (WebAssembly.instantiateStreaming && /^application\/wasm\b/.test(type))
        return WebAssembly.instantiateStreaming(response, imports);
      return response.arrayBuffer().then(function(bytes) {
        return WebAssembly.instantiate(bytes, imports);
      });
    }).then(function(result) {
      receive(result.instance, result.module);
    }, function(err) {
      fail(err && err.message === 'missing'
               ? 'The game\u2019s program (' + url + ') was not found beside this page. ' +
                     'Build it with make web, and serve the build folder. ' + kServeHint
               : 'The game\u2019s program (' + url + ') could not be loaded: ' + err);
    });
    return {};
  }

  // The shipped face loads with the program instead of at the first text
  // laid out in it, so that the banner seldom shows in a stand-in font.
  if (document.fonts && document.fonts.load)
    document.fonts.load('16px "Vorlindar Mono"').catch(function() {});

  window.Module = {
    locateFile: function(path) { return path; },
    instantiateWasm: instantiateWasm,
    print: function() {},
    printErr: function(text) { write(2, new TextEncoder().encode(text + '\n')); },
    onAbort: function() {
      fail('The game stopped on an error of its own. Reload the page to start again.');
    },
  };
  var script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = function() {
    fail('The game\u2019s program (' + script.src + ') was not found beside this page. ' + kServeHint);
  };
  document.body.appendChild(script);
})();
