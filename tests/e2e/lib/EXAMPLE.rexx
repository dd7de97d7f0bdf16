/* example('name arguments'): runs examples/name.rexx with the arguments
   in an interpreter of its own, under a line "== name arguments", and says
   its exit status. */
parse arg name args
parse source . . me
dir = left(me, lastpos('/tests/e2e/', me))'examples/'
trace off                             /* an exit status is no failure here */
say '==' name args
address system 'regina "'dir || name'.rexx"' args
say '-- exit' rc
return ''
