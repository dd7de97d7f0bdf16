/* try(expr [, name, value] ...): evaluates expr and says "expr -> result",
   or "expr -> refused N" when the evaluation raises error N; answers N, or
   '' for a result. An external routine sees none of its caller's variables:
   each name given (other than expr, r and k) is set to the value after it
   before expr is evaluated. Evaluated under the default NUMERIC DIGITS 9. */
parse arg expr
do k = 2 to arg() - 1 by 2
  call value arg(k), arg(k + 1)
end
signal on syntax name refused
interpret 'r =' expr
say expr '->' r
return ''
refused:
say expr '-> refused' rc
return rc
