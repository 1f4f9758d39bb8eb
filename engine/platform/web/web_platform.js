// The page side of the web platform (linked in with --pre-js): the hidden text input a phone's
// keyboard types into, and sound that browsers only start after the page was touched.

Module.taflSoftKeys = [];

// Shown while a text field has focus. A phone brings its keyboard up only for a focus given
// during a touch, so a lift of the finger focuses the input again while it is wanted.
Module.taflSoftKeyboard = function(shown) {
  var input = Module.taflTextInput;
  if (!input) {
    input = Module.taflTextInput = document.createElement('input');
    input.type = 'text';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('aria-hidden', 'true');
    // 16px keeps phones from zooming in on it; it sits out of sight under the canvas.
    input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;' +
                          'font-size:16px;border:0;padding:0;pointer-events:none;';
    input.addEventListener('input', function(e) {
      if (e.inputType === 'deleteContentBackward') {
        Module.taflSoftKeys.push('k8');
      } else if (e.inputType === 'insertLineBreak') {
        Module.taflSoftKeys.push('k13');
      } else if (e.data) {
        Module.taflSoftKeys.push('t' + e.data);
      }
      input.value = '';
    });
    document.body.appendChild(input);
    window.addEventListener('touchend', function() {
      if (Module.taflKeyboardWanted && document.activeElement !== input) input.focus();
    }, true);
  }
  Module.taflKeyboardWanted = shown;
  if (shown) {
    input.focus({preventScroll : true});
  } else {
    input.blur();
  }
};

// The audio context SDL makes resumes at the first touch in some browsers, the first lift
// of a finger in others: it is asked at each. Workers load this script too; they have no page.
if (typeof document === 'object') (function() {
  function resume() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume();
    }
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function(type) {
    window.addEventListener(type, resume, true);
  });
})();
