// The page of a vorlindar program: the elements of the game's windows, the
// transcript of standard output, the message box dialog and the events that
// go to the game. The program (vorlindar.js or vorlindar-early.js, named by
// the page's data-program) is loaded after this file; the front end in it
// calls the functions of vorlindarPage (see platform/web/library.js).
//
// The game owns every text, caret and selection: this file only shows what
// it is told and queues what the player does. Keys typed anywhere on the page
// go to the game, as keys go to the focused window.
'use strict';

(function() {
  var decoder = new TextDecoder('windows-1252');
  // Liberation Mono and Courier New share this advance (1229 of 2048 units).
  var kAdvancePerEm = 1229 / 2048;

  var screen = document.getElementById('screen');
  var caption = document.getElementById('caption-title');
  var transcript = document.getElementById('transcript');
  var errors = document.getElementById('errors');
  var status = document.getElementById('status');
  var dialog = document.getElementById('message-box');
  var program = document.body.dataset.program;

  var windows = new Map();   // id -> record
  var events = [];           // waiting for the game
  var outputBytes = [];      // standard output as written (Uint8Arrays)
  var state = 'loading';     // loading, running, waiting (for Enter), ended
  var inputReader = null;    // the game's read of standard input
  var boxOpen = false;
  var primary = '';          // the last selection, for the middle button
  var stats = {polls: 0, banner: null, loaded: performance.now(), rowsDrawn: 0};

  function text1252(bytes) {
    return decoder.decode(bytes);
  }

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 16 : 0);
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

  function windowCreated(id, parent, kind, x, y, width, height, border, clientEdge, readOnly) {
    var el = document.createElement('div');
    el.className = 'win' + (kind === 2 ? ' edit multiline' : kind === 1 ? ' edit single' : '') +
        (border ? ' border' : '') + (readOnly ? ' read-only' : '');
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = width + 'px';
    el.style.height = height + 'px';
    el.dataset.window = String(id);
    var client = el;
    if (clientEdge) {
      var edge = document.createElement('div');
      edge.className = 'client-edge';
      el.appendChild(edge);
      client = document.createElement('div');
      client.className = 'client';
      el.appendChild(client);
    }
    var w = {id: id, el: el, client: client, kind: kind, rows: [], textArea: null, bar: null,
             charWidth: 8, lineHeight: 16};
    windows.set(id, w);
    var owner = windows.get(parent);
    (owner ? owner.client : screen).appendChild(el);
  }

  function windowDestroyed(id) {
    var w = windows.get(id);
    if (!w) return;
    w.el.remove();
    windows.delete(id);
  }

  function windowShown(id, visible) {
    var w = windows.get(id);
    if (w) w.el.hidden = !visible;
  }

  function windowTitle(id, title) {
    caption.textContent = title;
  }

  function editLayout(id, textX, textY, textWidth, charWidth, lineHeight, rows, face) {
    var w = windows.get(id);
    if (!w) return;
    if (!w.textArea) {
      w.textArea = document.createElement('div');
      w.textArea.className = 'text-area';
      w.el.appendChild(w.textArea);
    }
    var area = w.textArea;
    area.style.left = textX + 'px';
    area.style.top = textY + 'px';
    area.style.width = textWidth + 'px';
    area.style.height = rows * lineHeight + 'px';
    area.style.fontFamily = (face ? '"' + face + '", ' : '') + '"Vorlindar Mono", monospace';
    area.style.fontSize = charWidth / kAdvancePerEm + 'px';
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
    if (selFrom >= 0 && selTo > selFrom) {
      if (selFrom > 0) row.appendChild(document.createTextNode(text.slice(0, selFrom)));
      var picked = document.createElement('span');
      picked.className = 'selected';
      picked.textContent = text.slice(selFrom, selTo);
      row.appendChild(picked);
      if (selTo < text.length) row.appendChild(document.createTextNode(text.slice(selTo)));
    } else if (text.length) {
      row.appendChild(document.createTextNode(text));
    }
    if (caret >= 0) {
      var bar = document.createElement('span');
      bar.className = 'caret';
      bar.style.left = caret * w.charWidth + 'px';
      row.appendChild(bar);
    }
    stats.rowsDrawn++;
    if (stats.banner === null && text.length) {
      stats.banner = performance.now();
      performance.mark('vorlindar-banner');
    }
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
    var text = text1252(bytes).replace(/\r\n/g, '\n');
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
      events.push({kind: 5, text: text.slice(0, 65536), fields: [0, 0, 0, 0, target, 0]});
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
    var done = boxDone;
    boxDone = null;
    if (done) done();
  }
  // Escape cancels the dialog as OK does: the box has no other answer.
  dialog.addEventListener('close', messageBoxClosed);

  // --- Standard streams ------------------------------------------------------

  function write(fd, bytes) {
    if (fd === 1) {
      outputBytes.push(bytes);
      transcript.appendChild(document.createTextNode(text1252(bytes)));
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
    state = 'ended';
    document.body.dataset.state = 'ended';
    document.body.dataset.exitCode = String(code);
    setStatus('The game has ended.', true);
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
    }
    return events.shift();
  }

  function playing() {
    return state === 'running' && !boxOpen;
  }

  function isPasteKey(e) {
    var v = e.key === 'v' || e.key === 'V';
    return (v && e.ctrlKey && !e.altKey && !e.metaKey) || (e.key === 'Insert' && e.shiftKey);
  }

  function onKey(e) {
    if (boxOpen || state === 'ended' || state === 'loading') return;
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
    // The browser's paste gesture gives the text (the paste event follows).
    if (isPasteKey(e)) return;
    e.preventDefault();
    events.push({kind: e.type === 'keydown' ? 1 : 2, text: e.key, code: e.code,
                 fields: [modifiers(e), 0, 0, 0, 0, 0]});
  }
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('keyup', onKey, true);

  document.addEventListener('paste', function(e) {
    if (!playing()) return;
    e.preventDefault();
    var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    events.push({kind: 3, text: text.slice(0, 65536), fields: [2, 0, 0, 0, 0, 0]});
  });

  document.getElementById('close-window').addEventListener('click', function() {
    if (playing()) events.push({kind: 4, fields: [0, 0, 0, 0, 0, 0]});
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
    windowTitle: windowTitle,
    editLayout: editLayout,
    editRow: editRow,
    scrollBar: scrollBar,
    copy: copy,
    readClipboard: readClipboard,
    messageBox: messageBox,
    ended: ended,
    write: write,
    readInput: readInput,
    // For tools and tests: where the game is, and figures of the page.
    state: function() {
      return {state: state, pending: events.length, polls: stats.polls, messageBox: boxOpen};
    },
    stats: function() { return Object.assign({}, stats); },
    primarySelection: function() { return primary; },
    transcriptBytes: function() {
      var n = 0;
      for (var b of outputBytes) n += b.length;
      var all = new Uint8Array(n), at = 0;
      for (var b2 of outputBytes) {
        all.set(b2, at);
        at += b2.length;
      }
      return all;
    },
  };

  // The shipped face loads with the program instead of at the first text
  // laid out in it, so that the banner seldom shows in a stand-in font.
  if (document.fonts && document.fonts.load)
    document.fonts.load('16px "Vorlindar Mono"').catch(function() {});

  window.Module = {
    locateFile: function(path) { return path; },
    print: function() {},
    printErr: function(text) { write(2, new TextEncoder().encode(text + '\n')); },
  };
  var script = document.createElement('script');
  script.src = program + '.js';
  document.body.appendChild(script);
})();
